// The install pages over a setup file of the test's own: two models, one
// with two monitors of one display name and one named as the installed
// TCP/IP monitor, one without monitors; no licence.
#include "platform/windows/property_sheet.h"
#include "setup/wizard/install_pages.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/setup/wizard/wizard_fixture.h"

namespace zk::setup::testing {
namespace {

const std::u16string kTestTitle = u"Testプリンタのインストール";

constexpr char kTwoModels[] =
    "[Information]\r\nVersion=1.30\r\nProducts=Test\r\n"
    "[OS]\r\nEntry=1\r\nOS1=VISTA64,200864,Win764,2008R2,Win864,2012\r\n"
    "[DiskInfo]\r\nEntry=1\r\n1=disk,x64\r\n"
    "[WDM]\r\nEntry=0\r\n"
    "[PortMonitor]\r\nEntry=3\r\nFlag=1\r\nName1=Dup Port,MonA\r\nName2=Dup Port,MonB\r\n"
    "Name3=ZK-710N Port,MonB\r\n"
    "[MonA]\r\nOS1=MonAX,1:\r\n[MonAX]\r\nPortMonFile=a.dll\r\n"
    "[MonB]\r\nOS1=MonBX,1:\r\n[MonBX]\r\nPortMonFile=b.dll\r\n"
    "[PrinterDriver]\r\nEntry=2\r\nName1=Model A,ModA,1,2,3\r\nName2=Model B,ModB\r\n"
    "[ModA]\r\nOS1=ModAX,1:\r\n[ModAX]\r\nDriverFile=a.dll\r\n"
    "[ModB]\r\nOS1=ModBX,1:\r\n[ModBX]\r\nDriverFile=b.dll\r\n";


class InstallPagesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    WriteBytes("ZKSetup.ini", kTwoModels);
    AddMonitorWithPort(u"FILE1:");
  }
  void Open() { SheetTest::Open(kTestTitle); }
};

TEST_F(InstallPagesTest, ModelsMonitorsAndPortsFollowTheModelChosen) {
  Open();
  // No licence: the wizard starts on the welcome page, which never offers Back.
  EXPECT_NE(Shown().Control(page::kWelcomeText), nullptr);
  EXPECT_FALSE(Usable(ID_WIZBACK));
  Go(ID_WIZNEXT);
  auto printer = Shown();
  EXPECT_EQ(printer.Control(page::kModelList)->state.items, (std::vector<std::u16string>{u"Model A", u"Model B"}));
  EXPECT_EQ(printer.Control(page::kModelList)->state.selection, 0);
  ASSERT_TRUE(drv::Type(printer.handle, page::kNameEdit, u"Alpha"));
  Go(ID_WIZNEXT);
  auto share = Shown();
  EXPECT_EQ(share.Text(page::kShareNameShown), u"Alpha");
  EXPECT_EQ(share.Text(page::kShareEdit), u"Alpha");
  ASSERT_TRUE(drv::Type(share.handle, page::kShareEdit, u"S1"));
  Go(ID_WIZNEXT);
  auto port = Shown();
  // Two monitors of one name: once, with the later one's index.
  const auto* monitors = port.Control(page::kMonitorList);
  ASSERT_NE(monitors, nullptr);
  EXPECT_EQ(std::count(monitors->state.items.begin(), monitors->state.items.end(), u"Dup Port"), 1);
  const auto at = SendDlgItemMessageW(port.handle, page::kMonitorList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(u"Dup Port"));
  EXPECT_EQ(SendDlgItemMessageW(port.handle, page::kMonitorList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0), 1);
  // The installed monitor of a listed name keeps the model's index.
  EXPECT_EQ(monitors->state.items.size(), 2u);
  const auto installed = SendDlgItemMessageW(port.handle, page::kMonitorList, LB_FINDSTRINGEXACT,
                                             static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kMonitorName.c_str()));
  EXPECT_EQ(SendDlgItemMessageW(port.handle, page::kMonitorList, LB_GETITEMDATA, static_cast<WPARAM>(installed), 0),
            2);
  EXPECT_TRUE(port.Control(page::kCreateNew)->state.checked);
  // The page opens with the focus on the checked radio button.
  EXPECT_TRUE(port.Control(page::kCreateNew)->focused);
  EXPECT_FALSE(port.Control(page::kUseExisting)->focused);

  // Back to the printer page; only the name changes: the share page keeps
  // what the user left there.
  Go(ID_WIZBACK);
  Go(ID_WIZBACK);
  ASSERT_TRUE(drv::Type(Shown().handle, page::kNameEdit, u"Alpha2"));
  Go(ID_WIZNEXT);
  EXPECT_EQ(Shown().Text(page::kShareNameShown), u"Alpha");
  EXPECT_EQ(Shown().Text(page::kShareEdit), u"S1");
  // Another model refreshes the share and port pages.
  Go(ID_WIZBACK);
  ASSERT_TRUE(drv::Select(Shown().handle, page::kModelList, 1));
  EXPECT_EQ(Shown().Text(page::kNameEdit), u"Model B");
  Go(ID_WIZNEXT);
  EXPECT_EQ(Shown().Text(page::kShareNameShown), u"Model B");
  EXPECT_EQ(Shown().Text(page::kShareEdit), u"Model B");
  Go(ID_WIZNEXT);
  port = Shown();
  // Model B has no monitor of its own; the installed ones are offered
  // (Flag 1) without a model's index.
  const auto& offered = port.Control(page::kMonitorList)->state.items;
  ASSERT_EQ(offered, std::vector<std::u16string>{kMonitorName});
  EXPECT_EQ(SendDlgItemMessageW(port.handle, page::kMonitorList, LB_GETITEMDATA, 0, 0), -1);
  EXPECT_TRUE(port.Control(page::kCreateNew)->state.checked);
}

TEST_F(InstallPagesTest, AModelWithoutMonitorsOffersTheExistingPortsOnly) {
  std::string file = kTwoModels;
  file.replace(file.find("Flag=1"), 6, "Flag=0");
  WriteBytes("ZKSetup.ini", file);
  Open();
  Go(ID_WIZNEXT);
  ASSERT_TRUE(drv::Select(Shown().handle, page::kModelList, 1));
  Go(ID_WIZNEXT);
  Go(ID_WIZNEXT);
  const auto port = Shown();
  EXPECT_FALSE(port.Control(page::kCreateNew)->enabled);
  EXPECT_FALSE(port.Control(page::kMonitorList)->visible);
  EXPECT_TRUE(port.Control(page::kUseExisting)->state.checked);
  EXPECT_TRUE(port.Control(page::kUseExisting)->focused);
  const auto& ports = port.Control(page::kPortList)->state;
  ASSERT_FALSE(ports.items.empty());
  EXPECT_EQ(ports.selection, 0);
  Go(ID_WIZNEXT);
  EXPECT_NE(Shown().Control(page::kSummary), nullptr);
  EXPECT_TRUE(Usable(ID_WIZFINISH));
}

TEST_F(InstallPagesTest, WithoutTheRightOrTheSpoolerOnlyCancelRemains) {
  struct Case {
    const char* fault;
    int message;
  };
  for (const Case& c : {Case{"3 5 0 1", text::kNoAdminRight}, Case{"3 1062 0 1", text::kNoSpooler}}) {
    SetFault(c.fault);
    Open();
    const auto welcome = Shown();
    EXPECT_EQ(welcome.Text(page::kWelcomeText), Japanese(c.message));
    EXPECT_EQ(welcome.Text(page::kGuideHint), u"");
    EXPECT_FALSE(Usable(ID_WIZNEXT));
    EXPECT_FALSE(Usable(ID_WIZBACK));
    EXPECT_TRUE(Usable(IDCANCEL));
    Go(IDCANCEL);
    EXPECT_EQ(result_.get(), 0);
    launcher_.join();
    sheet_ = nullptr;
  }
}

TEST_F(InstallPagesTest, ASetupFileWithoutAModelForThisSystemEndsAfter206) {
  WriteBytes("ZKSetup.ini", "[Information]\r\nVersion=1.30\r\nProducts=Test\r\n[OS]\r\nEntry=1\r\nOS1=95\r\n");
  Open();
  Go(ID_WIZNEXT);
  EXPECT_EQ(AnswerBox(kTestTitle), Japanese(text::kNoPrinterEntry));
  EXPECT_EQ(result_.get(), 0);
  sheet_ = nullptr;
}

}  // namespace
}  // namespace zk::setup::testing
