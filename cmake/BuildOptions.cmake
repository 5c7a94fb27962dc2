# The program's only configuration: the vendor's addresses and telephone number, fixed at build time.
set(START_URL "https://wx.shuolan.example/" CACHE STRING "Start page shown in the main window (absolute http:// or https:// URL)")
set(SITE_HOST "www.shuolan.example" CACHE STRING "Vendor web-site host name shown and opened by the web-site caption")
set(SUPPORT_PHONE "4008001234" CACHE STRING "Support telephone number shown after the phone caption")
set(SITE_HOSTS "" CACHE STRING "More host names of the vendor's site (a ;-separated list) whose windows open in the program")

if(NOT START_URL MATCHES "^https?://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?(/[^ \t\"\\\\]*)?$")
  message(FATAL_ERROR "START_URL must be an absolute http:// or https:// URL such as https://wx.example.com/ (got \"${START_URL}\")")
endif()
if(NOT SITE_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
  message(FATAL_ERROR "SITE_HOST must be a plain host name without scheme, port or path, such as www.example.com (got \"${SITE_HOST}\")")
endif()
foreach(host IN LISTS SITE_HOSTS)
  if(NOT host MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
    message(FATAL_ERROR "SITE_HOSTS must be a ;-separated list of plain host names without scheme, port or path, "
                        "such as pay.example.com;login.example.com (got \"${host}\" in \"${SITE_HOSTS}\")")
  endif()
endforeach()
# For the generated header: the hosts joined by commas, which no host name contains.
string(REPLACE ";" "," SITE_HOSTS_JOINED "${SITE_HOSTS}")
if(NOT SUPPORT_PHONE MATCHES "^[0-9][0-9-]*[0-9]$")
  message(FATAL_ERROR "SUPPORT_PHONE must be digits, optionally grouped with '-', such as 400-800-1234 (got \"${SUPPORT_PHONE}\")")
endif()

# The product's identity, also fixed at build time: the application id (names the desktop entry,
# the icon and the AppStream file, and is the window class), the titles and the pictures.
include(${CMAKE_CURRENT_LIST_DIR}/Branding.cmake)
set(APP_ID "example.shuolan.client" CACHE STRING "Reverse-DNS application id, all lowercase (package, desktop entry, icon and AppStream names, window class)")
set(APP_TITLE "朔岚微信营销软件" CACHE STRING "Application title: window titles, header band, desktop menu entry")
set(APP_CAPTION "朔岚微信软件" CACHE STRING "Caption drawn in the skinned title bars")
set(BRAND_LOGO "${PROJECT_SOURCE_DIR}/assets/logo.jpg" CACHE FILEPATH "Logo in the header band: RGB JPEG, stretched (129 x 112 recommended)")
set(BRAND_BACKGROUND "${PROJECT_SOURCE_DIR}/assets/background.jpg" CACHE FILEPATH "Main-window background: RGB JPEG (2204 x 1653 recommended)")
set(BRAND_ICON "${PROJECT_SOURCE_DIR}/assets/icon.png" CACHE FILEPATH "Window and 32 px desktop icon: 32 x 32 PNG")
set(BRAND_ICON_LARGE "${PROJECT_SOURCE_DIR}/assets/icon-256.png" CACHE FILEPATH "Large desktop icon: square PNG of 64 to 512 px (256 recommended)")

# Build folders configured before the default id became lowercase still hold the old one.
if(APP_ID STREQUAL "example.shuolan.Client")
  set_property(CACHE APP_ID PROPERTY VALUE example.shuolan.client)
  set(APP_ID example.shuolan.client)
  message(STATUS "APP_ID: the default is lowercase now: example.shuolan.client")
endif()
# The id is also the package's name, the desktop entry's and the icon's, and the window class: the
# deepin / UOS store takes a package only where all of them are the same id in lowercase, and
# Debian writes package names in lowercase. One element per dot, of lowercase letters and digits,
# none starting with a digit: a valid D-Bus name, desktop-file id and Debian package name alike.
if(NOT APP_ID MATCHES "^[a-z][a-z0-9]*(\\.[a-z][a-z0-9]*)+$")
  message(FATAL_ERROR "APP_ID must be a reverse-DNS id of two or more dot-separated parts made of lowercase letters "
                      "and digits, none starting with a digit, such as com.example.client (got \"${APP_ID}\"); it "
                      "also names the package, and the deepin / UOS store requires it in lowercase")
endif()
# The id the program had before, whose data, settings and autostart entry the program takes over at its
# first start (see "Where it keeps its data"). The default build was example.shuolan.Client before the
# id became lowercase; a build of another id names its own old one, so no brand takes over another's
# login. Checked by the rules the id had then: letters, digits and '_'.
if(APP_ID STREQUAL "example.shuolan.client")
  set(previous_app_id_default example.shuolan.Client)
else()
  set(previous_app_id_default "")
endif()
set(PREVIOUS_APP_ID "${previous_app_id_default}" CACHE STRING
    "Application id of earlier builds whose user data is renamed to APP_ID's at the first start; empty for none")
if(NOT PREVIOUS_APP_ID STREQUAL "" AND
   (NOT PREVIOUS_APP_ID MATCHES "^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$" OR PREVIOUS_APP_ID STREQUAL APP_ID))
  message(FATAL_ERROR "PREVIOUS_APP_ID must be empty or a reverse-DNS id other than APP_ID, of two or more dot-separated "
                      "parts made of letters, digits and '_', none starting with a digit, such as com.example.Client "
                      "(got \"${PREVIOUS_APP_ID}\")")
endif()
require_plain_text(APP_TITLE)
require_plain_text(APP_CAPTION)
require_rgb_jpeg(BRAND_LOGO "any size, stretched into the header band; 129 x 112 recommended")
require_rgb_jpeg(BRAND_BACKGROUND "any size; 2204 x 1653 recommended")
require_square_png(BRAND_ICON "32" "a 32 x 32 PNG picture")
# Sizes the hicolor icon theme has a directory for: an icon of any other size would never be found.
require_square_png(BRAND_ICON_LARGE "64;72;96;128;192;256;512"
                   "a square PNG picture of 64, 72, 96, 128, 192, 256 or 512 pixels (256 recommended)")
