/*
 * Maps a Win32 error number to the system's words for it, using a constant table that is sorted by
 * number, checked for that order at compile time and searched by binary search. ErrorText returns
 * a view into that table. Because the table is built from string literals, the view stays valid
 * for the whole program and callers need not copy it. DescribeError builds on ErrorText: it writes
 * "error " and the number, and appends the words only when the table has a row for that number. A
 * number with no row is not treated as a failure; it yields an empty view, and DescribeError then
 * gives the bare number.
 */
#include "platform/win32/error_text.h"

#include <algorithm>
#include <array>

#include "platform/win32/errors.h"

namespace zk::win32 {
namespace {

// One table row: an error number and the system's words for it. The text is a view of a string
// literal, so rows can sit in a constexpr array and the views ErrorText hands out never dangle.
struct ErrorWords {
  // The key the table is ordered and searched by. If two rows shared a number, lookup would return
  // the first of them, since lower_bound stops at the first row not below the number.
  DWORD error;
  // Every row in the table has non-empty words, so an empty result from ErrorText can only mean
  // the number has no row.
  std::string_view text;
};

// Sorted by number.
constexpr std::array kErrorWords{
    ErrorWords{ERROR_SUCCESS, "The operation completed successfully."},
    ErrorWords{ERROR_INVALID_FUNCTION, "Incorrect function."},
    ErrorWords{ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    ErrorWords{ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    ErrorWords{ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    ErrorWords{ERROR_ACCESS_DENIED, "Access is denied."},
    ErrorWords{ERROR_INVALID_HANDLE, "The handle is invalid."},
    ErrorWords{ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    ErrorWords{ERROR_BAD_ENVIRONMENT, "The environment is incorrect."},
    ErrorWords{ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    ErrorWords{ERROR_INVALID_DATA, "The data is invalid."},
    ErrorWords{ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    ErrorWords{ERROR_NOT_READY, "The device is not ready."},
    ErrorWords{ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    ErrorWords{ERROR_READ_FAULT, "The system cannot read from the specified device."},
    ErrorWords{ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    ErrorWords{ERROR_HANDLE_EOF, "Reached the end of the file."},
    ErrorWords{ERROR_NOT_SUPPORTED, "The request is not supported."},
    ErrorWords{ERROR_BAD_NETPATH, "The network path was not found."},
    ErrorWords{ERROR_PRINT_CANCELLED, "Your file waiting to be printed was deleted."},
    ErrorWords{ERROR_FILE_EXISTS, "The file exists."},
    ErrorWords{ERROR_INVALID_PASSWORD, "The specified network password is not correct."},
    ErrorWords{ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    ErrorWords{ERROR_BROKEN_PIPE, "The pipe has been ended."},
    ErrorWords{ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    ErrorWords{ERROR_BAD_DRIVER_LEVEL, "The system does not support the command requested."},
    ErrorWords{ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    ErrorWords{ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    ErrorWords{ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    ErrorWords{ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    ErrorWords{ERROR_INVALID_LEVEL, "The system call level is not correct."},
    ErrorWords{ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    ErrorWords{ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    ErrorWords{ERROR_BAD_PATHNAME, "The specified path is invalid."},
    ErrorWords{ERROR_BUSY, "The requested resource is in use."},
    ErrorWords{ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    ErrorWords{ERROR_BAD_EXE_FORMAT, "The file is not a valid application."},
    ErrorWords{ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    ErrorWords{ERROR_PIPE_BUSY, "All pipe instances are busy."},
    ErrorWords{ERROR_NO_DATA, "The pipe is being closed."},
    ErrorWords{ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
    ErrorWords{ERROR_MORE_DATA, "More data is available."},
    ErrorWords{ERROR_NO_MORE_ITEMS, "No more data is available."},
    ErrorWords{ERROR_DIRECTORY, "The directory name is invalid."},
    ErrorWords{ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request."},
    ErrorWords{ERROR_INVALID_FLAGS, "Invalid flags."},
    ErrorWords{ERROR_BADDB, "The configuration registry database is corrupt."},
    ErrorWords{ERROR_BADKEY, "The configuration registry key is invalid."},
    ErrorWords{ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    ErrorWords{ERROR_CANTREAD, "The configuration registry key could not be read."},
    ErrorWords{ERROR_CANTWRITE, "The configuration registry key could not be written."},
    ErrorWords{ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    ErrorWords{ERROR_SERVICE_REQUEST_TIMEOUT, "The service did not respond to the start or control request in a timely fashion."},
    ErrorWords{ERROR_SERVICE_ALREADY_RUNNING, "An instance of the service is already running."},
    ErrorWords{ERROR_SERVICE_DOES_NOT_EXIST, "The specified service does not exist as an installed service."},
    ErrorWords{ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "The service cannot accept control messages at this time."},
    ErrorWords{ERROR_SERVICE_NOT_ACTIVE, "The service has not been started."},
    ErrorWords{ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, "The service process could not connect to the service controller."},
    ErrorWords{ERROR_SERVICE_MARKED_FOR_DELETE, "The specified service has been marked for deletion."},
    ErrorWords{ERROR_SERVICE_EXISTS, "The specified service already exists."},
    ErrorWords{ERROR_DLL_INIT_FAILED, "A dynamic link library (DLL) initialization routine failed."},
    ErrorWords{ERROR_DEVICE_NOT_CONNECTED, "The device is not connected."},
    ErrorWords{ERROR_NOT_FOUND, "Element not found."},
    ErrorWords{ERROR_CANCELLED, "The operation was canceled by the user."},
    ErrorWords{ERROR_PORT_UNREACHABLE, "No service is operating at the destination network endpoint on the remote system."},
    ErrorWords{ERROR_LOGON_FAILURE, "The user name or password is incorrect."},
    ErrorWords{ERROR_ACCOUNT_DISABLED, "This user can't sign in because this account is currently disabled."},
    ErrorWords{ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    ErrorWords{ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    ErrorWords{ERROR_DATATYPE_MISMATCH, "Data supplied is of wrong type."},
    ErrorWords{ERROR_UNSUPPORTED_TYPE, "Data of this type is not supported."},
    ErrorWords{ERROR_INVALID_USER_BUFFER, "The supplied user buffer is not valid for the requested operation."},
    ErrorWords{ERROR_UNKNOWN_PORT, "The specified port is unknown."},
    ErrorWords{ERROR_UNKNOWN_PRINTER_DRIVER, "The printer driver is unknown."},
    ErrorWords{ERROR_UNKNOWN_PRINTPROCESSOR, "The print processor is unknown."},
    ErrorWords{ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
    ErrorWords{ERROR_PRINTER_ALREADY_EXISTS, "The printer already exists."},
    ErrorWords{ERROR_INVALID_PRINTER_COMMAND, "The printer command is invalid."},
    ErrorWords{ERROR_INVALID_ENVIRONMENT, "The environment specified is invalid."},
    ErrorWords{ERROR_INVALID_PRINTER_STATE, "The state of the printer is invalid."},
    ErrorWords{ERROR_UNKNOWN_PRINT_MONITOR, "The specified print monitor is unknown."},
    ErrorWords{ERROR_PRINTER_DRIVER_IN_USE, "The specified printer driver is currently in use."},
    ErrorWords{ERROR_SPOOL_FILE_NOT_FOUND, "The spool file was not found."},
    ErrorWords{ERROR_SPL_NO_STARTDOC, "A StartDocPrinter call was not issued."},
    ErrorWords{ERROR_PRINT_MONITOR_ALREADY_INSTALLED, "The specified print monitor has already been installed."},
    ErrorWords{ERROR_PRINT_MONITOR_IN_USE, "The specified print monitor is currently in use."},
    ErrorWords{ERROR_PRINTER_HAS_JOBS_QUEUED, "The requested operation is not allowed when there are jobs queued to the printer."},
};

// Fails the build if a row is added out of order, because the binary search in ErrorText would
// quietly miss rows once the order breaks. Two equal numbers side by side would still pass, since
// is_sorted only checks that no row is below the one before it.
static_assert(std::is_sorted(kErrorWords.begin(), kErrorWords.end(),
                             [](const ErrorWords& a, const ErrorWords& b) { return a.error < b.error; }));

}  // namespace

// Binary search, so the cost grows with the logarithm of the table's length. For
// ERROR_ACCESS_DENIED, lower_bound stops at that number's own row and the numbers match. For a
// number that falls between two rows, it stops at the larger one, the match fails and the result
// is empty.
std::string_view ErrorText(DWORD error) {
  // The comparator takes a row and the bare number, in the argument order lower_bound passes them,
  // so no dummy row has to be built just to search.
  const auto found = std::lower_bound(kErrorWords.begin(), kErrorWords.end(), error,
                                      [](const ErrorWords& row, DWORD value) { return row.error < value; });
  // Both tests are needed: end() is reached when the number is above every row, and a mismatch
  // happens when it falls in a gap between two rows.
  return found != kErrorWords.end() && found->error == error ? found->text : std::string_view();
}

// Builds a new string on each call. The number is printed in unsigned decimal, so an HRESULT-style
// value such as 0x80004005 shows as "error 2147500037", not as a negative number.
std::string DescribeError(DWORD error) {
  const std::string number = "error " + std::to_string(error);
  // Looked up once and reused for both the emptiness test and the text that is appended.
  const auto text = ErrorText(error);
  // ERROR_SUCCESS has a row, so 0 gives "error 0: The operation completed successfully." rather
  // than the bare number.
  return text.empty() ? number : number + ": " + std::string(text);
}

}  // namespace zk::win32
