// The common property-sheet user interface, loaded by name as a driver's
// user interface loads it: a provider adding two pages sees its reasons in
// order, a page's reported result reaches it and comes back to the caller,
// and a provider that fails its start shows nothing and leaks nothing.
#include "platform/loader/loader.h"
#include "platform/win32/last_error.h"
#include "platform/windows/compstui.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace {

namespace driver = zk::windows::driver;

// What the provider keeps between reasons (its UserData) and what it saw.
struct Provider {
  bool failInit = false;
  // Pages come as a COMPROPSHEETUI of dialog pages, not as sheet pages.
  bool optionPages = false;
  WORD templateFlags = DPF_USE_HDLGTEMPLATE;  // 0: by id, of a module without templates
  LONG_PTR optionAnswer = -1;
  DialogTemplate templates[2];
  std::mutex lock;
  std::vector<WORD> reasons;
  std::vector<ULONG_PTR> userData;  // as given with each later reason
  HANDLE sheet = nullptr;
  PFNCOMPROPSHEET callback = nullptr;
  LONG_PTR pageHandles[2] = {};
  HANDLE reportedPage = nullptr;
  LRESULT reported = -1;
};

INT_PTR PageProcedure(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  auto* self = reinterpret_cast<Provider*>(GetWindowLongPtrW(page, DWLP_USER));
  if (self == nullptr || message != WM_NOTIFY) return FALSE;
  // As a driver's page does: OK reports through the first page's handle.
  if (reinterpret_cast<const PSHNOTIFY*>(lParam)->hdr.code == PSN_APPLY) {
    self->callback(self->sheet, CPSFUNC_SET_RESULT, self->pageHandles[0], CPSUI_OK);
  }
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

LONG Provide(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* self = reinterpret_cast<Provider*>(info->lParamInit);
  {
    std::lock_guard guard(self->lock);
    self->reasons.push_back(info->Reason);
    if (info->Reason != PROPSHEETUI_REASON_INIT) self->userData.push_back(info->UserData);
  }
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      self->sheet = info->hComPropSheet;
      self->callback = info->pfnComPropSheet;
      if (self->optionPages) {
        // One header item a page, as a driver's; the second page named by its tab.
        OPTITEM items[2]{};
        for (OPTITEM& item : items) item.cbSize = sizeof(OPTITEM);
        DLGPAGE pages[2]{};
        for (int i = 0; i < 2; ++i) {
          pages[i].cbSize = sizeof(DLGPAGE);
          pages[i].Flags = self->templateFlags;
          pages[i].DlgProc = &PageProcedure;
          if (self->templateFlags == 0) {
            pages[i].DlgTemplateID = static_cast<WORD>(300 + i);
          } else {
            pages[i].hDlgTemplate = &self->templates[i];
          }
        }
        pages[1].pTabName = u"Tabbed";
        COMPROPSHEETUI ui{};
        ui.cbSize = sizeof ui;
        ui.UserData = reinterpret_cast<ULONG_PTR>(self);
        ui.pOptItem = items;
        ui.cOptItem = 2;
        ui.pDlgPage = pages;
        ui.cDlgPage = 2;
        ui.CallerVersion = 0x0500;
        self->optionAnswer = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                   reinterpret_cast<LPARAM>(&ui), 0);
        self->pageHandles[0] = self->optionAnswer;
        if (self->optionAnswer == 0) return -1;
        info->UserData = 0x5EED;
        return 1;
      }
      PROPSHEETPAGEW page{sizeof(PROPSHEETPAGEW), 0, nullptr, &self->templates[0], nullptr, &PageProcedure,
                          reinterpret_cast<LPARAM>(self)};
      self->pageHandles[0] = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                   reinterpret_cast<LPARAM>(&page), 0);
      page.pResource = &self->templates[1];
      self->pageHandles[1] = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                   reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&page)), 0);
      if (self->failInit || self->pageHandles[0] == 0 || self->pageHandles[1] == 0) return -1;
      info->UserData = 0x5EED;
      info->Result = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = u"ZK-710";
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      self->reportedPage = result->hSetResult;
      self->reported = result->Result;
      info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      return 1;
    default:
      return -1;
  }
}

DialogTemplate PageTemplate(const char16_t* caption) {
  DialogTemplate page;
  page.caption = caption;
  page.fontFace = u"Arial";
  page.pointSize = 9;
  page.cx = 160;
  page.cy = 80;
  page.items = {{ControlClass::kStatic, 99, caption, 0, 10, 10, 100, 10}};
  return page;
}

class CommonPropertySheetTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"compstui.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
    entry_ = reinterpret_cast<CommonPropertySheetUIWFn>(GetProcAddress(module_, "CommonPropertySheetUIW"));
    ASSERT_NE(entry_, nullptr);
    provider_.templates[0] = PageTemplate(u"Card");
    provider_.templates[1] = PageTemplate(u"Version");
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  void Open() {
    answer_ = std::async(std::launch::async, [this] {
      return entry_(nullptr, &Provide, reinterpret_cast<LPARAM>(&provider_), &result_);
    });
  }

  HMODULE module_ = nullptr;
  CommonPropertySheetUIWFn entry_ = nullptr;
  Provider provider_;
  DWORD result_ = 77;
  std::future<LONG> answer_;
};

TEST_F(CommonPropertySheetTest, TheUsersAnswerReachesTheProviderAndTheCaller) {
  struct Case {
    int button;
    LONG answer;
    DWORD result;
    std::vector<WORD> reasons;
  };
  const Case cases[] = {
      {IDOK, CPSUI_OK, CPSUI_OK,
       {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_SET_RESULT,
        PROPSHEETUI_REASON_DESTROY}},
      {IDCANCEL, CPSUI_CANCEL, CPSUI_CANCEL,
       {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_DESTROY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    provider_.reasons.clear();
    provider_.userData.clear();
    provider_.reportedPage = nullptr;
    Open();
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].caption, u"ZK-710 Properties");
    EXPECT_EQ(open[0].pages.size(), 1u);  // a page is made when first shown
    EXPECT_EQ(open[0].Control(kSheetTabId)->state.items, (std::vector<std::u16string>{u"Card", u"Version"}));
    EXPECT_EQ(open[0].Control(ID_APPLY_NOW), nullptr);
    ASSERT_TRUE(driver::Press(open[0].handle, c.button));
    EXPECT_EQ(answer_.get(), c.answer);
    EXPECT_EQ(result_, c.result);
    EXPECT_EQ(provider_.reasons, c.reasons);
    EXPECT_EQ(provider_.userData, std::vector<ULONG_PTR>(c.reasons.size() - 1, 0x5EED));
    if (c.button == IDOK) {
      EXPECT_EQ(provider_.reportedPage, reinterpret_cast<HANDLE>(provider_.pageHandles[0]));
    }
    // The sheet's handle is dead once the call is over.
    EXPECT_EQ(provider_.callback(provider_.sheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 0);
    EXPECT_TRUE(driver::OpenDialogs().empty());
  }
}

TEST_F(CommonPropertySheetTest, AProviderThatFailsItsStartShowsNothing) {
  provider_.failInit = true;
  EXPECT_LT(entry_(nullptr, &Provide, reinterpret_cast<LPARAM>(&provider_), &result_), 0);
  EXPECT_EQ(result_, 0u);
  // Neither asked for a header nor told to destroy what it never made; the
  // pages it added go with the call (the sanitizer build sees a leak).
  EXPECT_EQ(provider_.reasons, std::vector<WORD>{PROPSHEETUI_REASON_INIT});
  EXPECT_TRUE(driver::OpenDialogs().empty());
  EXPECT_EQ(entry_(nullptr, nullptr, 0, &result_), ERR_CPSUI_INVALID_PDATA);
}

TEST_F(CommonPropertySheetTest, OnlyAPageOfTheSheetMayReportItsResult) {
  Open();
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  // A handle that is not one of its pages, and one that is no sheet.
  EXPECT_EQ(provider_.callback(provider_.sheet, CPSFUNC_SET_RESULT, 0x1234, CPSUI_OK), 0);
  int notASheet = 0;
  EXPECT_EQ(provider_.callback(&notASheet, CPSFUNC_SET_RESULT, provider_.pageHandles[0], CPSUI_OK), 0);
  EXPECT_EQ(provider_.callback(provider_.sheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
  // Pages come before the sheet is shown, not after.
  EXPECT_EQ(provider_.callback(provider_.sheet, CPSFUNC_ADD_HPROPSHEETPAGE, 0x1234, 0), 0);
  ASSERT_TRUE(driver::Press(open[0].handle, IDCANCEL));
  EXPECT_EQ(answer_.get(), CPSUI_CANCEL);
  EXPECT_EQ(provider_.reported, -1);
}

TEST_F(CommonPropertySheetTest, ARecordOfDialogPagesBecomesPagesOfTheSheet) {
  provider_.optionPages = true;
  Open();
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_NE(provider_.optionAnswer, 0);
  EXPECT_EQ(provider_.callback(provider_.sheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
  EXPECT_EQ(open[0].Control(kSheetTabId)->state.items, (std::vector<std::u16string>{u"Card", u"Tabbed"}));
  // The page's procedure got the record's user data: OK reports through the
  // handle the call answered.
  ASSERT_TRUE(driver::Press(open[0].handle, IDOK));
  EXPECT_EQ(answer_.get(), CPSUI_OK);
  EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(provider_.reportedPage, reinterpret_cast<HANDLE>(provider_.optionAnswer));
}

TEST_F(CommonPropertySheetTest, DialogPagesWithoutTemplatesAreRefused) {
  provider_.optionPages = true;
  provider_.templateFlags = 0;  // by id, and the caller lists no templates
  EXPECT_LT(entry_(nullptr, &Provide, reinterpret_cast<LPARAM>(&provider_), &result_), 0);
  EXPECT_EQ(provider_.optionAnswer, 0);
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

}  // namespace
