// The uninstall pages over a setup file of the test's own: three models, of
// which the first and the third have their driver installed; the first has
// three monitors (the last named as the installed TCP/IP monitor, with a
// FILE port) and two printers, the third has no monitor.
#include "platform/gdi/dc.h"
#include "platform/windows/owner_draw.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/scroll_controls.h"
#include "setup/wizard/progress_sheet.h"
#include "setup/wizard/uninstall_sheet.h"
#include "setup/wizard/uninstall_text_ids.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/setup/held_job.h"
#include "tests/setup/wizard/wizard_fixture.h"
#include "tests/support/quick_clock.h"


namespace zk::setup::testing {
namespace {

const std::u16string kUninstallTitle = u"Testプリンタのアンインストール";

constexpr char kThreeModels[] =
    "[Information]\r\nVersion=1.30\r\nProducts=Test\r\n"
    "[OS]\r\nEntry=1\r\nOS1=VISTA64,200864,Win764,2008R2,Win864,2012\r\n"
    "[DiskInfo]\r\nEntry=1\r\n1=disk,x64\r\n"
    "[WDM]\r\nEntry=0\r\n"
    "[PortMonitor]\r\nEntry=3\r\nFlag=1\r\nName1=Mon A,MonA\r\nName2=Mon B,MonA\r\n"
    "Name3=ZK-710N Port,MonA\r\n"
    "[MonA]\r\nOS1=MonAX,1:\r\n[MonAX]\r\nPortMonFile=a.dll\r\n"
    "[PrinterDriver]\r\nEntry=3\r\nName1=Model A,ModA,1,2,3\r\nName2=Model B,ModA\r\nName3=Model C,ModA\r\n"
    "[ModA]\r\nOS1=ModAX,1:\r\n[ModAX]\r\nDriverFile=a.dll\r\n";

class UninstallPagesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    WriteBytes("ZKSetup.ini", kThreeModels);
    AddMonitorWithPort(u"FILE1:");
    AddDriverDirectly(u"Model A");
    AddDriverDirectly(u"Model C");
    AddPrinterDirectly(u"A one", u"Model A", u"FILE1:");
    AddPrinterDirectly(u"A two", u"Model A", u"FILE1:");
  }
  void Open() { SheetTest::Open(kUninstallTitle, 0); }
  // The item values of the check page's summary list.
  static std::vector<LPARAM> Summary(const drv::DialogView& page) {
    HWND list = GetDlgItem(page.handle, upage::kSummary);
    std::vector<LPARAM> items;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) items.push_back(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return items;
  }
  // The pixels the check page draws for summary line `line` alone, as a
  // partial repaint asks for it, into a memory context with the list's font.
  static std::vector<std::uint32_t> DrawLine(HWND page, UINT line) {
    HWND list = GetDlgItem(page, upage::kSummary);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kLineWidth;
    info.bmiHeader.biHeight = -kLineHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = upage::kSummary;
    item.itemID = line;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, kLineWidth, kLineHeight / 2};
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, line, 0));
    SendMessageW(page, WM_DRAWITEM, upage::kSummary, reinterpret_cast<LPARAM>(&item));
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + kLineWidth * kLineHeight);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
  }
  static constexpr int kLineWidth = 600, kLineHeight = 40;

  // The uninstall's pauses pass at once.
  test::QuickClock clock_;
  ScopedClock quick_{clock_};
};

using summary::Item;

TEST_F(UninstallPagesTest, WithoutTheRightOrTheSpoolerOnlyCancelRemains) {
  struct Case {
    const char* fault;
    int message;
  };
  for (const Case& c : {Case{"3 5 0 1", 419}, Case{"3 1062 0 1", text::kNoSpooler}}) {
    SetFault(c.fault);
    Open();
    const auto welcome = Shown();
    EXPECT_EQ(welcome.Text(upage::kWelcomeText), Japanese(c.message));
    EXPECT_EQ(welcome.Text(upage::kGuideHint), u"");
    EXPECT_FALSE(Usable(ID_WIZNEXT));
    EXPECT_TRUE(Usable(IDCANCEL));
    Go(IDCANCEL);
    EXPECT_EQ(result_.get(), 0);
    launcher_.join();
    sheet_ = nullptr;
  }
}

TEST_F(UninstallPagesTest, InstalledModelsWithTheirPrintersThenTheSummary) {
  Open();
  EXPECT_EQ(Shown().Text(upage::kWelcomeText).substr(0, 4), u"Test");
  EXPECT_TRUE(Usable(ID_WIZNEXT));
  Go(ID_WIZNEXT);
  auto page = Shown();
  HWND list = GetDlgItem(page.handle, upage::kModelList);
  // Only the installed models, in row order, each carrying its row.
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 2);
  EXPECT_EQ(page.Text(upage::kPrinterNames), u"A one\r\nA two");
  EXPECT_TRUE(Usable(ID_WIZNEXT));
  EXPECT_TRUE(Usable(ID_WIZBACK));

  Go(ID_WIZNEXT);
  page = Shown();
  const std::vector<LPARAM> expected = {
      Item(108, 0), Item(101, 0), Item(102, 0), Item(102, 1), Item(0, 0),  Item(111, 0),
      Item(106, 0), Item(106, 1), Item(106, 2), Item(105, 0), Item(0, 0)};
  EXPECT_EQ(Summary(page), expected);
  EXPECT_TRUE(Usable(ID_WIZFINISH));
  EXPECT_TRUE(Usable(ID_WIZBACK));

  // Back keeps the model; the one without monitors shows its driver only.
  Go(ID_WIZBACK);
  page = Shown();
  list = GetDlgItem(page.handle, upage::kModelList);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  ASSERT_TRUE(drv::Select(page.handle, upage::kModelList, 1));
  EXPECT_EQ(Shown().Text(upage::kPrinterNames), u"");
  Go(ID_WIZNEXT);
  EXPECT_EQ(Summary(Shown()), (std::vector<LPARAM>{Item(108, 0), Item(101, 2), Item(0, 0)}));
}

// A line drawn alone shows its own owner's text: the port line of the
// third monitor, repainted after a line of another monitor, is drawn as in
// a repaint of the whole list.
TEST_F(UninstallPagesTest, ALineRepaintedAloneShowsItsOwnOwnersText) {
  Open();
  Go(ID_WIZNEXT);
  Go(ID_WIZNEXT);
  const HWND page = Shown().handle;
  constexpr UINT kPortLine = 9, kSecondMonitorLine = 7;
  ASSERT_EQ(Summary(Shown())[kPortLine], Item(105, 0));
  std::vector<std::vector<std::uint32_t>> whole;
  for (UINT line = 0; line < Summary(Shown()).size(); ++line) whole.push_back(DrawLine(page, line));
  DrawLine(page, kSecondMonitorLine);
  EXPECT_TRUE(DrawLine(page, kPortLine) == whole[kPortLine]);

  // The port's name is there, right of its label.
  const auto& port = whole[kPortLine];
  const std::uint32_t face = port[0];
  int rightmost = -1;
  for (int i = 0; i < kLineWidth * kLineHeight; ++i) {
    if (port[static_cast<std::size_t>(i)] != face) rightmost = std::max(rightmost, i % kLineWidth);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(
                                     SendMessageW(GetDlgItem(page, upage::kSummary), WM_GETFONT, 0, 0)));
  const std::u16string label = Japanese(105);
  SIZE size{};
  GetTextExtentPoint32W(dc, label.data(), static_cast<INT>(label.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_GT(rightmost, size.cx);
}

// The check page shows all it says: each summary line, a long driver name
// beside the widest label too, within the list, and every line of the hint.
TEST_F(UninstallPagesTest, TheCheckPageShowsEveryLineAndTheWholeHint) {
  constexpr char16_t kLongModel[] = u"ZK-710 Card Printer Driver";
  std::string setupFile = kThreeModels;
  const std::string shortName = "Name1=Model A";
  setupFile.replace(setupFile.find(shortName), shortName.size(), "Name1=ZK-710 Card Printer Driver");
  WriteBytes("ZKSetup.ini", setupFile);
  AddDriverDirectly(kLongModel);
  AddPrinterDirectly(u"ZK-710 Card Printer Driver (Copy 1)", kLongModel, u"FILE1:");
  Open();
  Go(ID_WIZNEXT);
  Go(ID_WIZNEXT);
  const HWND page = Shown().handle;
  ASSERT_EQ(Summary(Shown())[1], Item(101, 0));

  EXPECT_EQ(windows::TextShowsInFull(page, upage::kCheckHint), true);

  const auto layout = windows::LayoutOf(page);
  ASSERT_TRUE(layout);
  const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                 [](const DialogItem& i) { return i.id == upage::kSummary; });
  ASSERT_NE(item, layout->items.end());
  const auto box = windows::ItemRect(*item);
  // Inside the frame, beside the list's own bar.
  const int room = box.right - box.left - 2 - kScrollBarThickness;
  const auto lines = Summary(Shown()).size();
  for (UINT line = 0; line < lines; ++line) {
    SCOPED_TRACE(line);
    const auto pixels = DrawLine(page, line);
    const std::uint32_t face = pixels[0];
    int extent = 0;
    // Within the line's own box, the upper half.
    for (int i = 0; i < kLineWidth * kLineHeight / 2; ++i) {
      if (pixels[static_cast<std::size_t>(i)] != face) extent = std::max(extent, i % kLineWidth + 1);
    }
    ASSERT_LT(extent, kLineWidth);
    EXPECT_LE(extent, room);
  }
}

// A job on one of the model's printers, held at its first write to the
// port while it prints: Finish is refused with 425 and the user stays on the
// check page. Once the job has printed, Finish goes on.
TEST_F(UninstallPagesTest, APrinterOfTheModelPrintingRefusesFinishWith425) {
  // The FILE port's output folder: without it the port refuses the job.
  fs::create_directories(Host(u"C:\\Out"));
  HeldJob job;
  SpoolJob(u"A two");
  ASSERT_TRUE(job.Printing());
  Open();
  Go(ID_WIZNEXT);
  Go(ID_WIZNEXT);
  const HWND check = Shown().handle;
  Go(ID_WIZFINISH);
  EXPECT_EQ(AnswerBox(kUninstallTitle), Japanese(425));
  EXPECT_EQ(Shown().handle, check);
  EXPECT_TRUE(Usable(ID_WIZFINISH));

  job.Release();
  spooler::WaitForDespool();
  ASSERT_TRUE(spooler::PrinterJobs(u"A two").empty());
  // Finish goes on now: the driver goes with its printers; the made-up
  // monitors of this setup file are no installed ones and stay (413).
  Go(ID_WIZFINISH);
  ASSERT_TRUE(Eventually([&] { return !IsWindow(check); }));
  EXPECT_TRUE(FinishProgress(Japanese(text::kMonitorNotRemoved)));
  EXPECT_EQ(result_.get(), 1);
  sheet_ = nullptr;
  EXPECT_NE(lib_.IsDriverInstalled(u"Model A", 0), 1);
  EXPECT_FALSE(spooler::ReadPrinter(u"A two"));
}

TEST_F(UninstallPagesTest, NoModelChosenIsRefusedWith420) {
  Open();
  Go(ID_WIZNEXT);
  const auto page = Shown();
  SendMessageW(GetDlgItem(page.handle, upage::kModelList), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  Go(ID_WIZNEXT);
  EXPECT_EQ(AnswerBox(kUninstallTitle), Japanese(420));
  EXPECT_EQ(Shown().handle, page.handle);
}

TEST_F(UninstallPagesTest, ASetupFileWithoutAModelEndsAfter206) {
  WriteBytes("ZKSetup.ini", "[Information]\r\nVersion=1.30\r\nProducts=Test\r\n[OS]\r\nEntry=1\r\nOS1=95\r\n");
  Open();
  Go(ID_WIZNEXT);
  EXPECT_EQ(AnswerBox(kUninstallTitle), Japanese(text::kNoPrinterEntry));
  EXPECT_EQ(result_.get(), 0);
  sheet_ = nullptr;
}

// Finish runs the uninstall on the progress sheet: the driver of the model
// chosen goes, and the sheet ends with Finish only.
TEST_F(UninstallPagesTest, FinishRemovesTheChosenModelOnTheProgressSheet) {
  Open();
  Go(ID_WIZNEXT);
  auto page = Shown();
  ASSERT_TRUE(drv::Select(page.handle, upage::kModelList, 1));
  Go(ID_WIZNEXT);
  Go(ID_WIZFINISH);
  ASSERT_TRUE(FinishProgress(Japanese(text::kUninstallDone)));
  EXPECT_EQ(result_.get(), 1);
  sheet_ = nullptr;
  EXPECT_NE(lib_.IsDriverInstalled(u"Model C", 0), 1);
  EXPECT_EQ(lib_.IsDriverInstalled(u"Model A", 0), 1);
}

}  // namespace
}  // namespace zk::setup::testing
