// The small class layer the wizard's sheets and pages are made of: a page
// object behind each property-sheet page of the UI model, told of the
// sheet's events through virtual handlers, and a wizard sheet that owns its
// title and runs its pages modally. Handlers run on the sheet's thread.
#pragma once

#include "platform/windows/owner_draw.h"
#include "platform/windows/property_sheet.h"

#include <string>
#include <vector>

namespace zk::setup {

class WizardSheet;

class WizardPage {
 public:
  explicit WizardPage(DialogTemplate layout) : layout_(std::move(layout)) {}
  virtual ~WizardPage() = default;
  WizardPage(const WizardPage&) = delete;
  WizardPage& operator=(const WizardPage&) = delete;

  // Null until the page is first shown and after it is destroyed.
  HWND Window() const { return window_; }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  WizardSheet* Sheet() const { return sheet_; }
  const DialogTemplate& Layout() const { return layout_; }

 protected:
  // First display.
  virtual void OnInitDialog() {}
  // false passes over the page.
  virtual bool OnSetActive() { return true; }
  // -1 keeps the user on the page.
  virtual LRESULT OnWizardNext() { return 0; }
  virtual LRESULT OnWizardBack() { return 0; }
  // false keeps the sheet open.
  virtual bool OnWizardFinish() { return true; }
  // false refuses the Cancel.
  virtual bool OnQueryCancel() { return true; }
  virtual void OnCommand(int /*id*/, WORD /*code*/) {}
  virtual void OnDrawItem(const DRAWITEMSTRUCT& /*item*/) {}
  virtual void OnMeasureItem(MEASUREITEMSTRUCT& /*item*/) {}
  virtual void OnDestroy() {}

 private:
  friend class WizardSheet;
  static INT_PTR Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Notify(UINT code);

  DialogTemplate layout_;
  HWND window_ = nullptr;
  WizardSheet* sheet_ = nullptr;
};

class WizardSheet {
 public:
  WizardSheet(std::u16string title, HWND parent) : title_(std::move(title)), parent_(parent) {}
  virtual ~WizardSheet() = default;
  WizardSheet(const WizardSheet&) = delete;
  WizardSheet& operator=(const WizardSheet&) = delete;

  // The pages stay the caller's and must outlive DoModal.
  void AddPage(WizardPage& page);
  // Runs the sheet as a wizard: ID_WIZFINISH after Finish, IDCANCEL after
  // Cancel, -1 when it cannot be shown.
  INT_PTR DoModal();
  // Null outside DoModal.
  HWND Window() const { return window_; }
  HWND Parent() const { return parent_; }
  const std::u16string& Title() const { return title_; }
  // Keeps the title and shows it when the sheet is open.
  void SetTitle(std::u16string title);
  std::size_t PageCount() const { return pages_.size(); }
  // The page's position among the pages, from 1; 0 for a page not added.
  std::size_t PositionOf(const WizardPage& page) const;

 protected:
  // The sheet window's close box and Alt+F4; false lets them cancel.
  virtual bool IgnoresClose() const { return false; }

 private:
  friend class WizardPage;
  void Attach(HWND window);
  static LRESULT Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::u16string title_;
  HWND parent_;
  HWND window_ = nullptr;
  WNDPROC former_ = nullptr;
  std::vector<WizardPage*> pages_;
};

}  // namespace zk::setup
