// The main window against one emulated printer, USB or network, whose
// settings the test sets first, for the settings tabs' tests: the user
// shows a tab, changes its controls, presses "設定" and answers the
// question, and the test reads what the printer took.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/statusmonitor/form_fixture.h"
#include "tests/statusmonitor/item_bytes.h"

namespace zk::statmon {

enum class Transport { kUsb, kNetwork };

inline std::string TransportName(const ::testing::TestParamInfo<Transport>& info) {
  return info.param == Transport::kUsb ? "Usb" : "Network";
}

class SettingsFormTest : public FormTest {
 protected:
  using Settings = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

  // An administrator has every apply button.
  SettingsFormTest() { isAdministrator_ = true; }

  void TearDown() override {
    FormTest::TearDown();
    if (usb_) usb_->Stop();
    if (net_) net_->Stop();
  }

  // The printer with `settings` saved, and the window against it.
  void StartWith(Transport transport, emu::PrinterSetup setup, const Settings& settings,
                 LibraryNames names = LibraryNames::Installed(), std::vector<emu::Fault> faults = {}) {
    auto printerState = std::make_shared<emu::PrinterState>(setup);
    std::vector<std::uint8_t> items;
    for (const auto& [id, value] : settings) {
      const auto item = ItemBytes(id, {value});
      items.insert(items.end(), item.begin(), item.end());
    }
    ASSERT_EQ(printerState->WriteSettings(items, true), 0u);
    std::string problem;
    if (transport == Transport::kUsb) {
      usb_ = emu::UsbPrinter::Start({.setup = setup, .state = printerState}, problem);
      ASSERT_TRUE(usb_) << problem;
      state_.usbLibraryPresent = true;
      ASSERT_TRUE(StartForm(StartMode::kNormal, names));
    } else {
      net_ = test::StartSettingsPrinter({.faults = std::move(faults), .setup = setup, .state = printerState, .keepReceived = true}, problem);
      ASSERT_TRUE(net_) << problem;
      state_.netLibraryPresent = true;
      ASSERT_TRUE(StartForm(StartMode::kNormal, names, OnceAnswered(*net_)));
    }
    printer_ = printerState;
  }

  // The window with a USB printer on an adapter that is not there: no
  // printer is found.
  void StartWithoutPrinter() {
    std::string problem;
    usb_ = emu::UsbPrinter::Start({.adapters = 1, .hostAdapter = 1}, problem);
    ASSERT_TRUE(usb_) << problem;
    state_.usbLibraryPresent = true;
    ASSERT_TRUE(StartForm(StartMode::kNormal));
  }

  std::uint8_t AtPrinter(std::uint8_t id) const { return printer_->Setting(id, emu::SettingSet::kSaved)->at(0); }

  // "設定" or "表示" pressed and the question answered with `answer`.
  void PressAndAnswer(int button, std::u16string_view question, int answer = IDOK) {
    ASSERT_TRUE(windows::driver::Press(Window(), button));
    const auto box = AwaitBox(question);
    ASSERT_TRUE(box);
    ASSERT_TRUE(windows::driver::Press(box->handle, answer));
  }
  // "設定" confirmed; returns once the printer holds `id` = `value`.
  void ApplyUntil(int button, std::uint8_t id, std::uint8_t value) {
    ASSERT_NO_FATAL_FAILURE(PressAndAnswer(button, u"プリンタの設定を変更します。"));
    ASSERT_TRUE(Until([&] { return AtPrinter(id) == value; })) << "setting " << int{id};
  }

  const windows::driver::ControlView* Control(int id) const {
    view_ = windows::driver::ViewOf(Window());
    return view_ ? view_->Control(id) : nullptr;
  }
  std::u16string Text(int id) const {
    const auto* control = Control(id);
    return control != nullptr ? control->text : u"(none)";
  }
  bool Enabled(int id) const {
    const auto* control = Control(id);
    return control != nullptr && control->enabled;
  }
  bool Checked(int id) const {
    const auto* control = Control(id);
    return control != nullptr && control->state.checked;
  }
  int Selection(int id) const {
    const auto* control = Control(id);
    return control != nullptr ? control->state.selection : -2;
  }
  int Position(int id) const {
    const auto* control = Control(id);
    return control != nullptr ? control->state.position : -2;
  }

  std::unique_ptr<emu::UsbPrinter> usb_;
  std::unique_ptr<emu::NetworkPrinter> net_;
  std::shared_ptr<emu::PrinterState> printer_;
  mutable std::optional<windows::driver::DialogView> view_;
};

}  // namespace zk::statmon
