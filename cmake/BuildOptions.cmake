# The program's only configuration: the vendor's addresses and telephone number, fixed at build time.
set(START_URL "https://wx.shuolan.example/" CACHE STRING "Start page shown in the main window (absolute http:// or https:// URL)")
set(SITE_HOST "www.shuolan.example" CACHE STRING "Vendor web-site host name shown and opened by the web-site caption")
set(SUPPORT_PHONE "4008001234" CACHE STRING "Support telephone number shown after the phone caption")

if(NOT START_URL MATCHES "^https?://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?(/[^ \t\"\\\\]*)?$")
  message(FATAL_ERROR "START_URL must be an absolute http:// or https:// URL such as https://wx.example.com/ (got \"${START_URL}\")")
endif()
if(NOT SITE_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
  message(FATAL_ERROR "SITE_HOST must be a plain host name without scheme, port or path, such as www.example.com (got \"${SITE_HOST}\")")
endif()
if(NOT SUPPORT_PHONE MATCHES "^[0-9][0-9-]*[0-9]$")
  message(FATAL_ERROR "SUPPORT_PHONE must be digits, optionally grouped with '-', such as 400-800-1234 (got \"${SUPPORT_PHONE}\")")
endif()
