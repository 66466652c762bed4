#include "platform/win32/error_text.h"

#include <algorithm>
#include <array>

#include "platform/win32/errors.h"

namespace zk::win32 {
namespace {

struct ErrorWords {
  DWORD error;
  std::string_view text;
};

// Sorted by number.
constexpr std::array kErrorWords{
    ErrorWords{ERROR_SUCCESS, "the operation completed successfully"},
    ErrorWords{ERROR_INVALID_FUNCTION, "incorrect function"},
    ErrorWords{ERROR_FILE_NOT_FOUND, "the file cannot be found"},
    ErrorWords{ERROR_PATH_NOT_FOUND, "the path cannot be found"},
    ErrorWords{ERROR_TOO_MANY_OPEN_FILES, "too many files are open"},
    ErrorWords{ERROR_ACCESS_DENIED, "access is denied"},
    ErrorWords{ERROR_INVALID_HANDLE, "the handle is invalid"},
    ErrorWords{ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    ErrorWords{ERROR_BAD_ENVIRONMENT, "the environment is incorrect"},
    ErrorWords{ERROR_BAD_FORMAT, "the program or library has a bad format"},
    ErrorWords{ERROR_INVALID_DATA, "the data is invalid"},
    ErrorWords{ERROR_OUTOFMEMORY, "not enough memory"},
    ErrorWords{ERROR_NOT_READY, "the device is not ready"},
    ErrorWords{ERROR_WRITE_FAULT, "the device cannot be written"},
    ErrorWords{ERROR_READ_FAULT, "the device cannot be read"},
    ErrorWords{ERROR_SHARING_VIOLATION, "the file is in use by another process"},
    ErrorWords{ERROR_HANDLE_EOF, "the end of the file was reached"},
    ErrorWords{ERROR_NOT_SUPPORTED, "the request is not supported"},
    ErrorWords{ERROR_BAD_NETPATH, "the network path was not found"},
    ErrorWords{ERROR_PRINT_CANCELLED, "the file waiting to be printed was deleted"},
    ErrorWords{ERROR_FILE_EXISTS, "the file exists"},
    ErrorWords{ERROR_INVALID_PASSWORD, "the password is not correct"},
    ErrorWords{ERROR_INVALID_PARAMETER, "the parameter is incorrect"},
    ErrorWords{ERROR_BROKEN_PIPE, "the pipe has been ended"},
    ErrorWords{ERROR_BUFFER_OVERFLOW, "the file name is too long"},
    ErrorWords{ERROR_BAD_DRIVER_LEVEL, "the driver does not support this level"},
    ErrorWords{ERROR_CALL_NOT_IMPLEMENTED, "this function is not supported"},
    ErrorWords{ERROR_SEM_TIMEOUT, "the wait timed out"},
    ErrorWords{ERROR_INSUFFICIENT_BUFFER, "the buffer is too small"},
    ErrorWords{ERROR_INVALID_NAME, "the name's syntax is incorrect"},
    ErrorWords{ERROR_INVALID_LEVEL, "the level is invalid"},
    ErrorWords{ERROR_MOD_NOT_FOUND, "the library cannot be found"},
    ErrorWords{ERROR_PROC_NOT_FOUND, "the library lacks the function"},
    ErrorWords{ERROR_BAD_PATHNAME, "the path is invalid"},
    ErrorWords{ERROR_BUSY, "the resource is in use"},
    ErrorWords{ERROR_ALREADY_EXISTS, "the file already exists"},
    ErrorWords{ERROR_BAD_EXE_FORMAT, "the file is not a program"},
    ErrorWords{ERROR_FILENAME_EXCED_RANGE, "the file name is too long"},
    ErrorWords{ERROR_PIPE_BUSY, "all pipe instances are busy"},
    ErrorWords{ERROR_NO_DATA, "the pipe is being closed"},
    ErrorWords{ERROR_PIPE_NOT_CONNECTED, "no process is on the other end of the pipe"},
    ErrorWords{ERROR_MORE_DATA, "more data is available"},
    ErrorWords{ERROR_NO_MORE_ITEMS, "no more data is available"},
    ErrorWords{ERROR_DIRECTORY, "the name is not a folder"},
    ErrorWords{ERROR_OPERATION_ABORTED, "the operation was aborted"},
    ErrorWords{ERROR_INVALID_FLAGS, "the flags are invalid"},
    ErrorWords{ERROR_BADDB, "the registry is corrupt"},
    ErrorWords{ERROR_BADKEY, "the registry key is invalid"},
    ErrorWords{ERROR_CANTOPEN, "the registry key cannot be opened"},
    ErrorWords{ERROR_CANTREAD, "the registry key cannot be read"},
    ErrorWords{ERROR_CANTWRITE, "the registry key cannot be written"},
    ErrorWords{ERROR_KEY_DELETED, "the registry key was deleted"},
    ErrorWords{ERROR_SERVICE_REQUEST_TIMEOUT, "the service did not answer in time"},
    ErrorWords{ERROR_SERVICE_ALREADY_RUNNING, "the service is already running"},
    ErrorWords{ERROR_SERVICE_DOES_NOT_EXIST, "the service does not exist"},
    ErrorWords{ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "the service cannot take the control now"},
    ErrorWords{ERROR_SERVICE_NOT_ACTIVE, "the service has not been started"},
    ErrorWords{ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, "the service cannot reach the service control manager"},
    ErrorWords{ERROR_SERVICE_MARKED_FOR_DELETE, "the service is marked for deletion"},
    ErrorWords{ERROR_SERVICE_EXISTS, "the service already exists"},
    ErrorWords{ERROR_DLL_INIT_FAILED, "the library failed to initialise"},
    ErrorWords{ERROR_DEVICE_NOT_CONNECTED, "the device is not connected"},
    ErrorWords{ERROR_NOT_FOUND, "the element was not found"},
    ErrorWords{ERROR_CANCELLED, "the operation was cancelled by the user"},
    ErrorWords{ERROR_PORT_UNREACHABLE, "no service is on the remote port"},
    ErrorWords{ERROR_LOGON_FAILURE, "the user name or password is incorrect"},
    ErrorWords{ERROR_ACCOUNT_DISABLED, "the account is disabled"},
    ErrorWords{ERROR_INVALID_WINDOW_HANDLE, "the window handle is invalid"},
    ErrorWords{ERROR_TIMEOUT, "the operation timed out"},
    ErrorWords{ERROR_DATATYPE_MISMATCH, "the data type does not match"},
    ErrorWords{ERROR_UNSUPPORTED_TYPE, "the data type is not supported"},
    ErrorWords{ERROR_INVALID_USER_BUFFER, "the buffer is invalid"},
    ErrorWords{ERROR_UNKNOWN_PORT, "the port is unknown"},
    ErrorWords{ERROR_UNKNOWN_PRINTER_DRIVER, "the printer driver is unknown"},
    ErrorWords{ERROR_UNKNOWN_PRINTPROCESSOR, "the print processor is unknown"},
    ErrorWords{ERROR_INVALID_PRINTER_NAME, "the printer name is invalid or there is no such printer"},
    ErrorWords{ERROR_PRINTER_ALREADY_EXISTS, "the printer already exists"},
    ErrorWords{ERROR_INVALID_PRINTER_COMMAND, "the printer command is invalid"},
    ErrorWords{ERROR_INVALID_ENVIRONMENT, "the environment is invalid"},
    ErrorWords{ERROR_INVALID_PRINTER_STATE, "the printer's state does not allow it"},
    ErrorWords{ERROR_UNKNOWN_PRINT_MONITOR, "the print monitor is unknown"},
    ErrorWords{ERROR_PRINTER_DRIVER_IN_USE, "the printer driver is in use"},
    ErrorWords{ERROR_SPOOL_FILE_NOT_FOUND, "the spool file was not found"},
    ErrorWords{ERROR_SPL_NO_STARTDOC, "no document was started"},
    ErrorWords{ERROR_PRINT_MONITOR_ALREADY_INSTALLED, "the print monitor is already installed"},
    ErrorWords{ERROR_PRINT_MONITOR_IN_USE, "the port's monitor is in use"},
    ErrorWords{ERROR_PRINTER_HAS_JOBS_QUEUED, "the printer has jobs queued"},
};

static_assert(std::is_sorted(kErrorWords.begin(), kErrorWords.end(),
                             [](const ErrorWords& a, const ErrorWords& b) { return a.error < b.error; }));

}  // namespace

std::string_view ErrorText(DWORD error) {
  const auto found = std::lower_bound(kErrorWords.begin(), kErrorWords.end(), error,
                                      [](const ErrorWords& row, DWORD value) { return row.error < value; });
  return found != kErrorWords.end() && found->error == error ? found->text : std::string_view();
}

std::string DescribeError(DWORD error) {
  const std::string number = "error " + std::to_string(error);
  const auto text = ErrorText(error);
  return text.empty() ? number : std::string(text) + " (" + number + ")";
}

}  // namespace zk::win32
