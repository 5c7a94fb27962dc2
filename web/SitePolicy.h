#pragma once
// What the pages the program shows may do, decided in one place from the product's description
// of its site: which hosts are the vendor's own and which schemes may leave for the desktop.
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct SitePolicy {
  // Host names of the vendor's site, in lower case.
  std::vector<std::string> ownHosts;
  // Schemes a page may hand to the desktop (default browser, mail program, dialler) from a user's gesture.
  std::vector<std::string> desktopSchemes{"http", "https"};

  // Whether the address is on one of the vendor's own hosts (http or https only).
  bool isOwnSite(std::string_view address) const;
};

// Where a page that a window shows is, as a browser's address bar names it: its host (with the
// port where the address names one), or "unknown". Only the vendor's own web pages are `own`.
struct ShownSite {
  bool own = false;
  std::string host;
  bool operator==(const ShownSite&) const = default;
};
inline constexpr std::string_view kUnknownHost = "unknown";

// The site of the page shown at `address`. Pages that are not plain web pages are where the page
// that made them is: a blob: page's own origin, and for about: and data: pages (and a window that
// shows no address yet) `madeBy`, the origin of the page that made them (as the engine reports it,
// "null" when it has none). An address the program cannot parse, or of any other scheme, is
// nowhere it can name: "unknown", and not the vendor's.
ShownSite shownSite(const SitePolicy& policy, std::string_view address, std::string_view madeBy = {});

// What becomes of an address a page wants in a new window: a window of the program (the vendor's
// own pages and the blank page a site fills in itself), the desktop's handler, or nothing.
enum class NewWindowVerdict { OpenInClient, OpenOnDesktop, Refuse };
NewWindowVerdict decideNewWindow(const SitePolicy& policy, std::string_view address, bool userGesture);

// What becomes of an address the page is sent to (a link, a script, a redirect). Pages stay on the
// web: web addresses load, and so do about: and blob: documents, which pages make themselves, and
// data: links the user clicks (downloads the page builds). Mail and telephone links (desktop
// schemes that are not web addresses) go to the desktop's handler from a user's gesture, and so does
// a link the user follows from a page of the vendor's site (`shownPage`) to another site: a foreign
// page never takes the vendor's window. Redirects, forms and scripts may leave the site (a login or
// payment provider's flow), and links on pages outside the site load. Everything else (local files,
// data: documents a script or a redirect sends the page to, other programs' schemes) is stopped
// before the engine loads it.
enum class NavigationVerdict { Load, OpenOnDesktop, Block };
NavigationVerdict decideNavigation(const SitePolicy& policy, std::string_view address, bool userGesture,
                                   bool linkClicked = false, std::string_view shownPage = {});

// The vendor's site may show notifications; every other permission, and every permission for any
// other origin, is denied.
enum class PermissionKind { Notification, Other };
enum class PermissionVerdict { Grant, Deny };
PermissionVerdict decidePermission(const SitePolicy& policy, std::string_view origin, PermissionKind kind);

}  // namespace web
