// The card scenarios as data, for every transport of the monitor: what the
// job holds, how the printer is set up and what it runs into, what the
// outside libraries and the user answer, and what must come of it. A
// transport's fixture runs the rows and keeps its own golden exchange per
// row (golden/<transport>/<name>.log, the TCP/IP ones in golden/).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "emulator/printer_conditions.h"
#include "emulator/printer_setup.h"
#include "emulator/printer_state.h"
#include "portmon/monitor/card_print.h"
#include "portmon/monitor/user_question.h"
#include "printeraccess/netlib/request_messages.h"
#include "product/product_build.h"
#include "spoolstream/spool_record.h"
#include "tests/portmon/monitor/parser_fixture.h"

namespace zk::portmon::test {

// Which outside library a script or a call belongs to (the file name is the
// build's).
enum class Outside { kContactlessIc, kContactIc, kUserHook };

struct OutsideCall {
  Outside library;
  std::string line;  // the call's log line (tools/outsidelibs/outside_script.h)
  friend bool operator==(const OutsideCall&, const OutsideCall&) = default;
};

struct CardScenario {
  const char* name;
  std::function<void(StreamBuilder&)> card;
  std::function<void(emu::PrinterSetup&)> printer = {};  // beyond the defaults
  std::vector<std::pair<Outside, std::string>> scripts = {};  // answers of the outside libraries
  std::int32_t answer = optui::kAnswerCancel;  // the user's answer to any question
  bool listener = true;                        // false: nobody answers, no listener runs
  // What must come of it.
  std::size_t sidesPrinted = 1;
  std::vector<std::string> questions = {};     // "kind=K status=... message=..." of each question shown
  std::vector<std::string> portStatuses = {};  // "status/severity" of each SetPort call
  std::vector<std::string> jobControls = {"SENT_TO_PRINTER"};  // the SetJob commands
  std::vector<OutsideCall> outsideCalls = {};
  std::function<void(const emu::PrinterState&)> check = {};
  std::vector<std::string> tracks = {};  // "TRACK:characters" on the last card, by track
};

namespace scenario_detail {

using T = spool::SpoolRecordType;

inline spool::JobParameters Job(std::uint8_t sideMode, std::uint8_t magnetic = 0, std::uint32_t flags = 0,
                                std::uint32_t copies = 1, std::uint8_t ic = 0) {
  spool::JobParameters p;
  p.copies = copies;
  p.sideMode = sideMode;
  p.magneticOption = magnetic;
  p.icOption = ic;
  p.flags = flags;
  return p;
}

inline std::function<void(emu::PrinterSetup&)> Ribbon(std::uint8_t kind) {
  return [kind](emu::PrinterSetup& s) { s.ribbonKind = kind; };
}

inline std::function<void(emu::PrinterSetup&)> At(net::DeviceCommand command, std::uint32_t sense) {
  return [=](emu::PrinterSetup& s) { s.conditions.push_back({static_cast<std::uint8_t>(command), 1, sense, 1}); };
}

inline std::vector<std::uint8_t> FileError(std::int32_t code, std::u16string_view path) {
  spool::FileErrorReport report;
  report.errorCode = code;
  report.path = std::u16string(path);
  const auto bytes = spool::EncodeFileErrorReport(report);
  return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

inline std::string Call(const char* entry, const char* payload, std::int32_t answer) {
  return std::string(entry) + " printer=set value=0 name=ZK-710 length=" + std::to_string(std::string(payload).size()) +
         " payload=" + payload + " -> " + std::to_string(answer);
}

}  // namespace scenario_detail

inline std::vector<CardScenario> CardScenarios() {
  using namespace scenario_detail;
  using net::DeviceCommand;
  const std::uint32_t mode0 = spool::EncodeOverlayParameter({0, 0});
  const std::uint32_t mode1 = spool::EncodeOverlayParameter({1, 0});
  const std::string status = "status=Status  : 0x";
  return {
      {.name = "black_only_one_side",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); }},
      {.name = "two_sides_one_pass_overlay",
       .card = [=](StreamBuilder& b) {
         b.Job(Job(32)).Plane(T::REC_PLANE_K, 0).Overlay(0x10, mode0).EndSide().Plane(T::REC_PLANE_K).EndSide().EndJob();
       },
       .printer = Ribbon(emu::ribbon::kYmckUv), .sidesPrinted = 2},
      {.name = "empty_front_turned",
       .card = [](StreamBuilder& b) { b.Job(Job(32)).EndSide().Plane(T::REC_PLANE_K).EndSide().EndJob(); }},
      {.name = "magnetic_only_no_printing",
       .card = [](StreamBuilder& b) { b.Job(Job(0, 1)).Data(T::REC_MAG_TRACK2, "12345").EndSide().EndJob(); },
       .sidesPrinted = 0,
       .tracks = {"2:12345"}},
      {.name = "front_only_of_two",
       .card = [](StreamBuilder& b) { b.Job(Job(32)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .sidesPrinted = 2},
      {.name = "overlay_conflict_two_passes",
       .card = [=](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).Overlay(0x10, mode0).EndSide().EndJob(); },
       .printer = Ribbon(emu::ribbon::kYmckUv)},
      {.name = "overlay_conflict_erased",
       .card = [=](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).Overlay(0x10, mode1).EndSide().EndJob(); },
       .printer = Ribbon(emu::ribbon::kYmckUv)},
      {.name = "security_sequence",
       .card = [](StreamBuilder& b) {
         b.Job(Job(16)).Plane(T::REC_PLANE_Y).Plane(T::REC_PLANE_M).Plane(T::REC_PLANE_C)
             .Plane(T::REC_PLANE_SECURITY).EndSide().EndJob();
       }},
      {.name = "three_copies",
       .card = [](StreamBuilder& b) { b.Job(Job(16, 0, 0, 3)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .sidesPrinted = 3},
      // The back is printed first and the front's stripe goes with it.
      {.name = "back_first_with_encoding",
       .card = [](StreamBuilder& b) {
         b.Job(Job(32, 2, 0x1000)).Plane(T::REC_PLANE_K).Data(T::REC_MAG_TRACK2, "2468").EndSide()
             .Plane(T::REC_PLANE_K, 0x20).EndSide().EndJob();
       },
       .sidesPrinted = 2,
       .check = [](const emu::PrinterState& p) {
         const auto sides = p.PrintedSides();
         ASSERT_EQ(sides.size(), 2u);
         EXPECT_EQ(sides[0].planes.begin()->second.front(), 0x20);  // the back's plane went first
       },
       .tracks = {"2:2468"}},
      // Back first: the back's own stripe stays beside the one moved from the front.
      {.name = "back_first_keeps_the_backs_stripe",
       .card = [](StreamBuilder& b) {
         b.Job(Job(32, 2, 0x1000)).Plane(T::REC_PLANE_K).Data(T::REC_MAG_TRACK2, "2468").EndSide()
             .Plane(T::REC_PLANE_K, 0x20).Data(T::REC_MAG_TRACK1, "BACK1").EndSide().EndJob();
       },
       .sidesPrinted = 2,
       .tracks = {"1:BACK1", "2:2468"}},
      // Stripe data sent with the back page is written too.
      {.name = "stripe_on_the_back_page",
       .card = [](StreamBuilder& b) {
         b.Job(Job(32, 2)).Plane(T::REC_PLANE_K).EndSide().Plane(T::REC_PLANE_K, 0x20).Data(T::REC_MAG_TRACK3, "1357")
             .EndSide().EndJob();
       },
       .sidesPrinted = 2,
       .tracks = {"3:1357"}},
      {.name = "contactless_contact_magnetic",
       .card = [](StreamBuilder& b) {
         b.Job(Job(16, 2, 0, 1, 0x30)).Plane(T::REC_PLANE_K).Data(T::REC_CONTACT_IC, "CONTACT")
             .Data(T::REC_CONTACTLESS_IC, "CONTACTLESS").Data(T::REC_MAG_TRACK1, "TRACK1").EndSide().EndJob();
       },
       .printer = [](emu::PrinterSetup& s) {
         s.contactIcEncoder = 1;
         s.contactlessIcEncoder = 2;
       },
       .outsideCalls = {{Outside::kContactlessIc, Call("Encode", "CONTACTLESS", 0)},
                        {Outside::kContactIc, Call("Encode", "CONTACT", 0)}},
       .tracks = {"1:TRACK1"}},
      // Track 1 takes 70 over 68 over 65, track 3 71 over 69 over 67.
      {.name = "magnetic_track_precedence",
       .card = [](StreamBuilder& b) {
         b.Job(Job(0, 2)).Data(T::REC_MAG_TRACK1, "T1").Data(T::REC_MAG_TRACK1_7, "T17").Data(T::REC_MAG_TRACK1_8, "T18")
             .Data(T::REC_MAG_TRACK3, "T3").Data(T::REC_MAG_TRACK3_7, "T37").Data(T::REC_MAG_TRACK3_6, "T36")
             .EndSide().EndJob();
       },
       .sidesPrinted = 0,
       .tracks = {"1:T18", "3:T36"}},
      // The JIS record is written alone, then track 2 in the three-track write.
      {.name = "magnetic_jis_then_track2",
       .card = [](StreamBuilder& b) {
         b.Job(Job(0, 2)).Data(T::REC_MAG_JIS, "JISDATA").Data(T::REC_MAG_TRACK2, "222").EndSide().EndJob();
       },
       .printer = [](emu::PrinterSetup& s) { s.magneticEncoder = emu::kMagneticIso | emu::kMagneticJis; },
       .sidesPrinted = 0,
       .tracks = {"1:JISDATA", "2:222"}},
      {.name = "hook_asks_again_then_passes",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Data(T::REC_USER_HOOK, "HOOK").Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .scripts = {{Outside::kUserHook, "4097 0"}},
       .outsideCalls = {{Outside::kUserHook, Call("UserPort", "HOOK", 4097)},
                        {Outside::kUserHook, Call("UserPort", "HOOK", 0)}}},
      {.name = "hook_deletes_the_job",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Data(T::REC_USER_HOOK, "HOOK").Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .scripts = {{Outside::kUserHook, "4098"}},
       .sidesPrinted = 0,
       .portStatuses = {"0/3"},
       .jobControls = {"DELETE", "SENT_TO_PRINTER"},
       .outsideCalls = {{Outside::kUserHook, Call("UserPort", "HOOK", 4098)}}},
      {.name = "lut_file_missing",
       .card = [](StreamBuilder& b) {
         const auto report = FileError(static_cast<std::int32_t>(0xEFFFD000), u"C:\\LUT\\card.lut");
         b.Job(Job(16)).Record(T::REC_FILE_ERROR, report).EndSide().EndJob();
       },
       .sidesPrinted = 0,
       .questions = {"kind=0 " + status + "10003000 message=指定されたLUTファイルが見つかりません。\\n(C:\\LUT\\card.lut)"},
       .portStatuses = {"8/1", "0/3"},
       .jobControls = {"DELETE", "SENT_TO_PRINTER"}},
      // One film pass: the security plane is not sent.
      {.name = "security_with_mask_one_pass",
       .card = [](StreamBuilder& b) {
         b.Job(Job(16)).Plane(T::REC_PLANE_Y).Plane(T::REC_PLANE_M).Plane(T::REC_PLANE_C)
             .Plane(T::REC_PLANE_MASK).Plane(T::REC_PLANE_SECURITY).EndSide().EndJob();
       },
       .printer = Ribbon(emu::ribbon::kYmckPo)},
      // Woken with REZERO UNIT, the whole card again without a question.
      {.name = "power_save_while_positioning",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .printer = At(DeviceCommand::kLoadCard, emu::condition::kPowerSave)},
      // Repeats nobody was asked about end in a question offering Cancel only.
      {.name = "power_save_at_every_feed",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .printer = [](emu::PrinterSetup& s) {
         for (std::uint32_t n = 1; n <= 3; ++n) {
           s.conditions.push_back({static_cast<std::uint8_t>(DeviceCommand::kLoadCard), n, emu::condition::kPowerSave, 1});
         }
       },
       .sidesPrinted = 0,
       .questions = {"kind=0 status= message=その他のエラーです"},
       .portStatuses = {"8/1", "0/3"},
       .jobControls = {"DELETE", "SENT_TO_PRINTER"}},
      // Nobody answers: three questions nobody saw, then the job ends with
      // one offering Cancel only, is deleted and its card ejected.
      {.name = "door_open_while_printing_no_listener",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .printer = [](emu::PrinterSetup& s) {
         for (std::uint32_t n = 1; n <= 3; ++n) {
           s.conditions.push_back({static_cast<std::uint8_t>(DeviceCommand::kPrintOnFilm), n, emu::condition::kDoorOpen, 1});
         }
       },
       .listener = false,
       .sidesPrinted = 0,
       .portStatuses = {"7/1", "0/3", "7/1", "0/3", "7/1", "0/3", "8/1", "0/3"},
       .jobControls = {"DELETE", "SENT_TO_PRINTER"},
       // The job ends as a user's Cancel ends it: the card is ejected.
       .check = [](const emu::PrinterState& p) { EXPECT_TRUE(p.Position().noCard) << "the card was left inside"; }},
      {.name = "lut_file_missing_no_listener",
       .card = [](StreamBuilder& b) {
         const auto report = FileError(static_cast<std::int32_t>(0xEFFFD000), u"C:\\LUT\\card.lut");
         b.Job(Job(16)).Record(T::REC_FILE_ERROR, report).EndSide().EndJob();
       },
       .listener = false,
       .sidesPrinted = 0,
       .portStatuses = {"8/1", "0/3", "8/1", "0/3", "8/1", "0/3", "8/1", "0/3"},
       .jobControls = {"DELETE", "SENT_TO_PRINTER"}},
      // A printer that fails the identity test, answered Ignore: the whole
      // card is printed on it all the same.
      {.name = "identity_refused_ignored",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .printer = [](emu::PrinterSetup& s) { s.identity = product::CurrentBuild().monitorSettings.refusedIdentity; },
       .answer = optui::kAnswerIgnore,
       .questions = {"kind=1 " + status + "10002000 message=プリンタが見つかりません"},
       .portStatuses = {"1/1", "0/3"}},
      {.name = "door_open_while_printing_retried",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .printer = At(DeviceCommand::kPrintOnFilm, emu::condition::kDoorOpen),
       .answer = optui::kAnswerRetry,
       .questions = {"kind=1 " + status + "0102D100 message=プリンタドアが開いています"},
       .portStatuses = {"7/1", "0/3"}},
      // The ribbon runs out at the first copy's eject: that is asked about,
      // the copy printed again, and three cards come out.
      {.name = "ribbon_out_at_eject_asked",
       .card = [](StreamBuilder& b) { b.Job(Job(16, 0, 0, 3)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .printer = At(DeviceCommand::kPrintOnCard, emu::condition::kRibbonOut),
       .answer = optui::kAnswerRetry,
       .sidesPrinted = 3,
       .questions = {"kind=-1 " + status + "0142B200 message=インクリボンが終了しました"},
       .portStatuses = {"6/1", "0/3"}},
      // Ribbon out in the readiness check after the eject (the 4th): the card
      // is out and done, nothing is asked.
      {.name = "ribbon_out_after_eject_done",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .printer = [](emu::PrinterSetup& s) {
         s.conditions.push_back({static_cast<std::uint8_t>(DeviceCommand::kTestUnitReady), 4,
                                 emu::condition::kRibbonOut, 1});
       }},
      // Ignore counts the copy as printed: the film print is not tried again.
      {.name = "ribbon_out_ignored",
       .card = [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       .printer = At(DeviceCommand::kPrintOnFilm, emu::condition::kRibbonOut),
       .answer = optui::kAnswerIgnore,
       .sidesPrinted = 0,
       .questions = {"kind=-1 " + status + "0142B200 message=インクリボンが終了しました"},
       .portStatuses = {"6/1", "0/3"}},
  };
}

}  // namespace zk::portmon::test
