/*
 * Builds the band and keeps its visibility a result of two stored facts, the page's host and
 * whether the bar is suppressed; each setter stores one and calls refresh.
 */
#include "web/navigation/OffSiteBar.h"

#include "ui/WidgetStyle.h"

namespace web {

OffSiteBar::OffSiteBar(const PageColours& colours, std::function<void()> goHome) {
  bar_.set_name("OffSiteBar");
  bar_.set_border_width(3);
  const std::string text = cssColour(colours.text, "#333333");
  const std::string accent = cssColour(colours.accent, "#2f6fb3");
  ui::applyCss(bar_, "box{background-color:#fff4ce;border-bottom:1px solid #d8b54a}");
  ui::applyCss(where_, "label{color:" + text + "}");
  ui::applyCss(home_, "button{background-image:none;background-color:" + accent + ";border-color:" + accent +
                          ";box-shadow:none;color:#ffffff;padding:0 10px}");
  where_.set_xalign(0);
  where_.set_ellipsize(Pango::ELLIPSIZE_END);
  where_.set_selectable(true);  // the address can be copied, as from a browser's address bar
  bar_.pack_start(where_, Gtk::PACK_EXPAND_WIDGET);
  bar_.pack_end(home_, Gtk::PACK_SHRINK);
  home_.signal_clicked().connect(std::move(goHome));
  where_.show();
  home_.show();
  // Keeps a show_all() on the window from revealing the bar before there is a host. It would skip
  // the children too, so they are shown one by one above.
  bar_.set_no_show_all(true);
}

void OffSiteBar::showFor(const std::string& host) {
  host_ = host;
  where_.set_text(host.empty() ? "" : "此页面不属于本系统的网站：" + host);
  refresh();
}

void OffSiteBar::setSuppressed(bool suppressed) {
  suppressed_ = suppressed;
  refresh();
}

void OffSiteBar::refresh() {
  // A host set during suppression stays hidden, then appears once setSuppressed(false) is called.
  bar_.set_visible(!host_.empty() && !suppressed_);
}

}  // namespace web
