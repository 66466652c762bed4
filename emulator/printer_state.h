// The emulated printer's one set of data and its card transport, behind
// every front the emulator serves (the network now; the USB device layer
// speaks to the same object): settings with current and saved values,
// properties, status, counters, clock, buffers, the card in the machine,
// the planes and look-up tables received, and the sides printed. Thread-safe;
// no call knows which transport asked.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/firmware_download.h"
#include "emulator/job_turns.h"
#include "emulator/printer_setup.h"
#include "emulator/self_test.h"
#include "printeraccess/common/job_info_buffer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"

namespace zk::emu {

using Bytes = std::vector<std::uint8_t>;

enum class ItemClass { kSetting, kProperty, kStatus };

// Which of the two setting sets a read or write concerns.
enum class SettingSet { kCurrent, kSaved };

// Senses the printer answers with.
inline constexpr std::uint32_t kSenseInvalidCommand = 0x052000;    // illegal request, unknown command
inline constexpr std::uint32_t kSenseInvalidField = 0x052400;      // illegal request, invalid field
inline constexpr std::uint32_t kSenseInvalidParameter = 0x052600;  // invalid field in parameter list
inline constexpr std::uint32_t kSenseNoCard = 0x023A00;           // medium not present

// A magnetic track as a card holds it: its code and its characters.
struct MagneticTrack {
  std::uint8_t code = 0;
  std::string characters;
};

// One side laid down on a card: the planes on the film when it was
// transferred (plane bit to 1036 x 664 bytes of dots, or whatever was sent).
struct PrintedSide {
  std::uint32_t card = 0;  // counts cards from 1
  bool secondSide = false;
  std::map<std::uint8_t, Bytes> planes;
};

// The sides the printer keeps, the last ones printed: a long job's memory
// stays flat.
inline constexpr std::size_t kKeptSides = 16;

// A plane as the printer holds it: one buffer shared by the planes
// received, the film and the sides printed, never copied between them.
using HeldPlane = std::shared_ptr<Bytes>;

// A side printed, as the printer keeps it.
struct KeptSide {
  std::uint32_t card = 0;
  bool secondSide = false;
  std::map<std::uint8_t, HeldPlane> planes;
};

// The buffers of planes no longer held, kept for the next planes received;
// a job's planes are alike in size, so these take no new memory.
inline constexpr std::size_t kSparePlaneBuffers = 16;

// What the printer's plane buffers cost: every buffer it has made, and the
// bytes of those it holds now (received, on the film, printed or spare).
struct PlaneBufferUse {
  std::uint64_t buffersMade = 0;
  std::size_t bytesHeld = 0;
};

// The owner of job information written straight into the model (a test,
// or the printer's own panel); fronts number their owners from 1.
inline constexpr JobOwner kPanelJobOwner = 0;

// What a device command asks (the network and USB fronts decode their own
// forms into this).
struct DeviceRequest {
  std::uint8_t command = 0;  // DeviceCommandId
  std::uint8_t option = 0;
  std::uint8_t parameter = 0;
  std::array<std::uint8_t, 4> extra{};
  std::vector<MagneticTrack> tracks;  // writing magnetic tracks
};

struct DeviceOutcome {
  std::uint32_t sense = 0;            // non-zero: the command failed with this sense
  std::optional<Bytes> positionBody;  // reading the position: 4 bytes
  std::vector<MagneticTrack> tracks;  // reading tracks
  std::string note;                   // for the command log
};

class PrinterState {
 public:
  explicit PrinterState(const PrinterSetup& setup = {}, std::string printerName = "ZK-710");

  // Items: one PrinterItem per requested id the printer knows, in the
  // order asked. Settings come from `set`.
  Bytes ReadItems(ItemClass itemClass, std::span<const std::uint8_t> ids, SettingSet set) const;
  // Writes the PrinterItems of a setting-values request to the current set,
  // and to the saved set too when `save`. All or nothing: 0, or the sense of
  // the first item refused.
  std::uint32_t WriteSettings(std::span<const std::uint8_t> items, bool save);

  std::optional<Bytes> Setting(std::uint8_t id, SettingSet set) const;

  // The USB encoding of the same data.
  std::optional<Bytes> ModeSense(std::uint8_t page, SettingSet set) const;
  // 0 or the sense of a refused page.
  std::uint32_t ModeSelect(std::span<const std::uint8_t> page, bool save);

  DeviceOutcome Execute(const DeviceRequest& request);

  // Log pages (their layout: the status items' places) and their reset: 0
  // or the sense of a refused request.
  std::optional<Bytes> LogPage(std::uint8_t page) const;
  std::uint32_t LogSelect(std::uint8_t resetType);

  // Numbered buffers: what a read of `id` in `mode` returns (nullopt: the
  // buffer cannot be read so), and a write: 0 or the sense of a refused one.
  // Key material is taken but only its length kept. The job information is
  // `owner`'s job: names start it, empty names end it; `waiting` (when
  // given) tells whether that job waits for another to end, the names then
  // taken but not yet the printer's. A read of it answers the names of the
  // job that holds the printer.
  std::optional<Bytes> ReadBuffer(std::uint8_t mode, std::uint8_t id) const;
  std::uint32_t WriteBuffer(std::uint8_t mode, std::uint8_t id, std::span<const std::uint8_t> data,
                            JobOwner owner = kPanelJobOwner, bool* waiting = nullptr);
  std::optional<std::size_t> MaterialLength(std::uint8_t id) const;
  // The firmware blocks taken, by their numbers, and the image of the last
  // complete download.
  std::vector<std::uint8_t> FirmwareBlockNumbers() const;
  std::optional<Bytes> Firmware() const;

  // The 10-byte printing-status record.
  Bytes PrintingStatus() const;
  void SetPrintingStatus(std::span<const std::uint8_t> record);

  // A self-test run (SEND DIAGNOSTIC): 0 or the sense of a refused one.
  std::uint32_t Diagnostic(std::uint8_t type, std::span<const std::uint8_t> parameters);
  std::uint32_t DiagnosticRuns() const;
  // The runs taken, the oldest first.
  std::vector<DiagnosticRun> Diagnostics() const;

  void ReceivePlane(std::uint8_t plane, bool secondSide, Bytes data);
  // A buffer of `size` bytes to receive a plane into, a spare one when there
  // is one (its bytes are stale: the caller overwrites them all).
  Bytes PlaneBuffer(std::size_t size);
  PlaneBufferUse PlaneBuffers() const;
  void ReceiveTable(std::uint8_t plane, Bytes data);
  // Password control: the values are taken, never kept in the clear.
  std::uint32_t Password(std::uint8_t operation);

  std::uint32_t Sense() const;  // 0 when the printer is ready for commands

  // One job at a time (job_turns.h). Owners are numbered from 1.
  JobOwner NewJobOwner();
  // `owner`'s job starts, or has its names replaced; true when it holds the
  // printer.
  bool StartJob(JobOwner owner, QueuedJob job);
  bool HoldsPrinter(JobOwner owner) const;
  void EndJob(JobOwner owner);
  // `listener` is called whenever the printer passes to the next job, with
  // the printer's lock held: it must not call back. 0 is never an id.
  std::uint64_t AddTurnListener(std::function<void()> listener);
  void RemoveTurnListener(std::uint64_t id);
  // The jobs in line (the holder's first), then the start-up file's.
  std::vector<QueuedJob> Queue() const;
  // The last kKeptSides sides printed, the oldest first.
  std::vector<PrintedSide> PrintedSides() const;
  std::map<std::uint8_t, Bytes> Tables() const;
  std::map<std::uint8_t, Bytes> PlanesOnFilm(bool secondSide) const;
  std::array<std::uint32_t, 4> Counters() const;
  printer::PrinterClock Clock() const;
  printer::CardPosition Position() const;
  std::vector<MagneticTrack> CardTracks() const;
  std::uint32_t PasswordOperations() const;

  void SetDoorOpen(bool open);
  // Scripts a condition as the start-up file does, its occurrence counted
  // from now: 1 is the next time its command comes.
  void ScriptCondition(ScriptedCondition condition);
  // A test's condition: commands fail with `sense` (0: the printer is ready).
  void SetErrorSense(std::uint32_t sense);
  // Each side printed from now on is also written as a PNG into `folder`
  // (none when empty). Cards are numbered on from the last picture already
  // there: a restarted printer never overwrites the cards printed before.
  void SetImageFolder(std::filesystem::path folder);

 private:
  std::optional<Bytes> PropertyValue(std::uint8_t id) const;
  std::optional<Bytes> StatusValue(std::uint8_t id) const;
  std::uint32_t CheckSetting(std::uint8_t id, std::span<const std::uint8_t> value) const;
  void ApplySetting(std::uint8_t id, std::span<const std::uint8_t> value, bool save);
  DeviceOutcome ExecuteLocked(const DeviceRequest& request, std::shared_ptr<const KeptSide>& printed);
  // Keeps the buffer of a plane nothing else holds as a spare.
  void RecycleLocked(HeldPlane plane);
  std::uint32_t SenseLocked() const;
  void TransferLocked(bool secondSide);
  // The sense of a scripted condition the command runs into, or 0.
  std::uint32_t ConditionLocked(std::uint8_t command);
  void EndJobLocked(JobOwner owner);
  std::vector<QueuedJob> QueueLocked() const;

  mutable std::mutex mutex_;
  PrinterSetup setup_;
  std::map<std::uint8_t, Bytes> current_;
  std::map<std::uint8_t, Bytes> saved_;
  printer::PrinterClock clock_{2026, 1, 1, 0, 0, 0};
  std::map<std::uint8_t, Bytes> buffers_;
  // The card in the machine.
  bool cardIn_ = false;
  std::uint8_t position_ = 0;
  bool turned_ = false;
  std::uint32_t cardNumber_ = 0;
  std::vector<MagneticTrack> cardTracks_;
  // Received data.
  std::array<std::map<std::uint8_t, HeldPlane>, 2> received_;  // by side
  std::array<std::map<std::uint8_t, HeldPlane>, 2> film_;      // panels printed on the film, by side
  std::vector<Bytes> sparePlanes_;
  std::uint64_t planeBuffersMade_ = 0;
  std::map<std::uint8_t, Bytes> tables_;
  // Shared with an image being written outside the lock, never copied for it.
  std::deque<std::shared_ptr<KeptSide>> printed_;
  std::uint32_t passwordOperations_ = 0;
  // Scripted conditions: commands seen by id, the condition in force.
  std::map<std::uint8_t, std::uint32_t> commandsSeen_;
  std::uint32_t conditionSense_ = 0;
  std::uint32_t conditionCommandsLeft_ = 0;
  std::map<std::uint8_t, std::size_t> materialLengths_;
  FirmwareDownload firmware_;
  Bytes printingStatus_ = Bytes(10, 0);  // the USB printing-status record
  std::vector<DiagnosticRun> diagnostics_;
  std::filesystem::path imageFolder_;
  JobTurns turns_;
  JobOwner lastOwner_ = kPanelJobOwner;
  std::map<std::uint64_t, std::function<void()>> turnListeners_;
  std::uint64_t lastListener_ = 0;
};

}  // namespace zk::emu
