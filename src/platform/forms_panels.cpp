/*
 * Constructs the container controls and keeps page controls and their tab sheets linked both ways.
 * Each sheet holds its page control, and each page control lists its sheets and the active one.
 * SetPageControl moves a sheet between lists and fixes the active page. The destructors break the
 * links so neither side keeps a pointer to the other once it is gone. SetActivePage changes pages
 * in code, and SelectPage adds the user's OnChanging veto and OnChange.
 */
#include "platform/forms_panels.h"

#include <algorithm>

#include "platform/forms_form.h"
#include "platform/forms_internal.h"

namespace numbra::platform {

using forms_internal::EraseValue;
using forms_internal::IsInside;

// ---------------------------------------------------------------------------------------------------------------
// Containers

Panel::Panel(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TPanel", 185, 41);
}

ScrollBox::ScrollBox(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TScrollBox", 185, 41);
}

GroupBox::GroupBox(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TGroupBox", 185, 105);
}

Bevel::Bevel(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TBevel", 50, 50);
}

// ---------------------------------------------------------------------------------------------------------------
// Pages

TabSheet::TabSheet(Component* owner, PageControl* page_control) : Control(owner, nullptr) {
  SetClassName("TTabSheet");
  if (page_control) SetPageControl(page_control);
}

TabSheet::~TabSheet() { SetPageControl(nullptr); }

void TabSheet::SetPageControl(PageControl* page_control) {
  if (page_control == page_control_) return;
  if (page_control_) {
    PageControl* old = page_control_;
    EraseValue(old->pages_, this);
    // Removing the active sheet makes the first remaining sheet active, or leaves none when the
    // list empties.
    if (old->active_ == this) old->active_ = old->pages_.empty() ? nullptr : old->pages_.front();
  }
  page_control_ = page_control;
  // The sheet is also re-parented, so detaching with nullptr leaves it without a parent.
  SetParent(page_control);
  if (page_control_) {
    page_control_->pages_.push_back(this);
    // The first sheet added to an empty page control becomes its active page.
    if (!page_control_->active_) page_control_->active_ = this;
  }
}

int TabSheet::PageIndex() const {
  if (!page_control_) return -1;
  const auto& pages = page_control_->pages_;
  auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

bool TabSheet::Showing() const {
  return Visible() && page_control_ && page_control_->active_ == this && page_control_->Showing();
}

PageControl::PageControl(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TPageControl", 289, 193);
  TabStop = true;
}

PageControl::~PageControl() {
  // Clears each sheet's back pointer so that a sheet destroyed later does not reach into this
  // freed page control.
  for (TabSheet* page : pages_) page->page_control_ = nullptr;
  pages_.clear();
  active_ = nullptr;
}

int PageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void PageControl::SetActivePage(TabSheet* page) {
  // A sheet belonging to another page control is ignored.
  if (page && page->page_control_ != this) return;
  if (page == active_) return;
  active_ = page;
  // A focused control on the page that went away leaves the focus with the page control.
  if (Form* f = ParentForm())
    if (f->active_control_ && IsInside(f->active_control_, this) && !f->active_control_->Showing())
      f->active_control_ = this;
}

void PageControl::SetActivePageIndex(int index) {
  // Any out-of-range index, -1 included, leaves no page active.
  if (index < 0 || index >= PageCount()) {
    SetActivePage(nullptr);
    return;
  }
  SetActivePage(pages_[static_cast<std::size_t>(index)]);
}

void PageControl::SelectPage(int index) {
  // Picking the tab that is already active fires neither event.
  if (index < 0 || index >= PageCount() || index == ActivePageIndex()) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePageIndex(index);
  if (OnChange) OnChange(this);
}

}  // namespace numbra::platform
