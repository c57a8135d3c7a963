#pragma once
// Containers: panels, scroll boxes, group boxes and bevels; page controls with their tab sheets.
#include <vector>

#include "platform/forms_control.h"

namespace numbra::platform {

// A plain container: panels, scroll boxes and group boxes are controls that hold others.
class Panel : public Control {
 public:
  Panel(Component* owner, Control* parent = nullptr);
  int BevelOuter = 1;  // 0 none, 1 raised, 2 lowered
};

class ScrollBox : public Control {
 public:
  ScrollBox(Component* owner, Control* parent = nullptr);
};

class GroupBox : public Control {
 public:
  GroupBox(Component* owner, Control* parent = nullptr);
};

// A line or frame drawn on a form.
class Bevel : public Control {
 public:
  Bevel(Component* owner, Control* parent = nullptr);
};

class PageControl;

class TabSheet : public Control {
 public:
  TabSheet(Component* owner, PageControl* page_control = nullptr);
  ~TabSheet() override;
  PageControl* GetPageControl() const { return page_control_; }
  void SetPageControl(PageControl* page_control);
  int PageIndex() const;
  bool TabVisible = true;
  bool Showing() const override;  // only the active page of a showing page control shows

 private:
  friend class PageControl;
  PageControl* page_control_ = nullptr;
};

class PageControl : public Control {
 public:
  PageControl(Component* owner, Control* parent = nullptr);
  ~PageControl() override;
  const std::vector<TabSheet*>& Pages() const { return pages_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TabSheet* ActivePage() const { return active_; }
  int ActivePageIndex() const;
  // In code: no event.
  void SetActivePage(TabSheet* page);
  void SetActivePageIndex(int index);
  // The user's click on a tab: OnChanging may refuse, then the page changes and OnChange fires.
  void SelectPage(int index);
  ChangingEvent OnChanging;
  NotifyEvent OnChange;
  bool Focusable() const override { return true; }

 private:
  friend class TabSheet;
  std::vector<TabSheet*> pages_;
  TabSheet* active_ = nullptr;
};

}  // namespace numbra::platform
