#include "web/settings/ProxySettings.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "platform/DisplayText.h"
#include "platform/GLibPtr.h"
#include "platform/GObjectPtr.h"

namespace web {
namespace {

constexpr std::string_view kSpaces = " \t\r\n";

std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kSpaces) - first + 1));
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
  return text;
}

std::optional<int> portNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (!g_ascii_isdigit(c)) return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

bool isIpAddress(const std::string& text) {
  // A zone ("fe80::1%eth0") would need escaping in the proxy's address and means nothing elsewhere.
  return g_hostname_is_ip_address(text.c_str()) && text.find('%') == std::string::npos;
}

bool isIpv6(const std::string& text) {
  return isIpAddress(text) && text.find(':') != std::string::npos;
}

// A DNS name in its ASCII form: labels of letters, digits, '-' and '_' (which internal names use).
bool isHostName(const std::string& name) {
  if (name.empty() || name.size() > 253) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('.', start), name.size());
    const std::string_view label(name.data() + start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!g_ascii_isalnum(c) && c != '-' && c != '_') return false;
    start = end + 1;
  }
  // No top-level domain is a number: "10.0.0.300" is a mistyped address, not a name.
  const size_t dot = name.rfind('.');
  const std::string_view last = std::string_view(name).substr(dot == std::string::npos ? 0 : dot + 1);
  return !std::all_of(last.begin(), last.end(), [](char c) { return g_ascii_isdigit(c); });
}

// The host as the engine takes it (lower case, international names in their ASCII form), or
// nullopt. `text` is trimmed already.
std::optional<std::string> normalHost(const std::string& text) {
  std::string host = text;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = lowered(host.substr(1, host.size() - 2));
    return isIpv6(host) ? std::optional(host) : std::nullopt;
  }
  if (isIpAddress(host)) return lowered(host);
  if (g_hostname_is_non_ascii(host.c_str())) {
    if (!g_utf8_validate(host.data(), static_cast<gssize>(host.size()), nullptr)) return std::nullopt;
    const platform::GCharPtr ascii(g_hostname_to_ascii(host.c_str()));
    if (!ascii) return std::nullopt;
    host = ascii.get();
  }
  host = lowered(host);
  return isHostName(host) ? std::optional(host) : std::nullopt;
}

// One bypass entry in the form GIO's proxy resolver matches, or nullopt.
std::optional<std::string> normalBypass(const std::string& entry) {
  if (entry.size() > 255) return std::nullopt;
  const std::string text = lowered(entry);
  if (text.find('/') != std::string::npos) {  // an address range: "10.0.0.0/8", "fe80::/10"
    const platform::GObjectPtr<GInetAddressMask> mask(g_inet_address_mask_new_from_string(text.c_str(), nullptr));
    if (!mask) return std::nullopt;
    return text;
  }
  if (isIpv6(text)) return text;
  std::string host = text;
  std::string port;
  if (text.front() == '[') {  // "[::1]" or "[::1]:443"
    const size_t close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    host = text.substr(0, close + 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return std::nullopt;
      port = text.substr(close + 2);
    }
  } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (!port.empty() || host.size() < text.size())
    if (!portNumber(port)) return std::nullopt;
  std::string wildcard;
  for (const char* prefix : {"*.", "."})
    if (host.rfind(prefix, 0) == 0 && host.front() != '[') {
      wildcard = prefix;
      host.erase(0, wildcard.size());
      break;
    }
  const std::optional<std::string> name = normalHost(host);
  if (!name || (!wildcard.empty() && isIpAddress(*name))) return std::nullopt;
  // GIO takes an IPv6 address in brackets only before a port.
  std::string normal = wildcard + (isIpv6(*name) && !port.empty() ? "[" + *name + "]" : *name);
  if (!port.empty()) normal += ":" + port;
  return normal;
}

// Splits at ASCII and full-width commas and semicolons, the ideographic comma and white space.
std::vector<std::string> bypassEntries(std::string_view text) {
  constexpr std::array<std::string_view, 4> kWideSeparators{"，", "；", "、", "　"};
  std::vector<std::string> entries;
  std::string entry;
  auto endEntry = [&] {
    if (!entry.empty()) entries.push_back(entry);
    entry.clear();
  };
  for (size_t at = 0; at < text.size();) {
    const auto wide = std::find_if(kWideSeparators.begin(), kWideSeparators.end(),
                                   [&](std::string_view separator) { return text.substr(at).starts_with(separator); });
    if (wide != kWideSeparators.end()) {
      endEntry();
      at += wide->size();
    } else if (text[at] == ',' || text[at] == ';' || kSpaces.find(text[at]) != std::string_view::npos) {
      endEntry();
      ++at;
    } else {
      entry += text[at++];
    }
  }
  endEntry();
  return entries;
}

// The manual proxy of the fields, or the reason it is none.
ProxyCheck checkManual(const ProxyFields& fields) {
  ProxyCheck check;
  const std::string hostText = trimmed(fields.host);
  if (hostText.empty()) {
    check.problem = ProxyProblem::NoHost;
    return check;
  }
  const std::optional<std::string> host = normalHost(hostText);
  if (!host) {
    check.problem = ProxyProblem::BadHost;
    return check;
  }
  const std::optional<int> port = portNumber(trimmed(fields.port));
  if (!port) {
    check.problem = ProxyProblem::BadPort;
    return check;
  }
  ProxySettings settings{.mode = fields.mode, .kind = fields.kind, .host = *host, .port = *port, .bypass = {}};
  for (const std::string& entry : bypassEntries(fields.bypass)) {
    const std::optional<std::string> normal = normalBypass(entry);
    if (!normal) {
      check.problem = ProxyProblem::BadBypass;
      check.culprit = entry;
      return check;
    }
    if (std::find(settings.bypass.begin(), settings.bypass.end(), *normal) == settings.bypass.end())
      settings.bypass.push_back(*normal);
  }
  check.settings = settings;
  return check;
}

// How much of an entry the dialog quotes back: enough to find it in the field.
constexpr std::size_t kQuotedChars = 64;

}  // namespace

ProxyCheck checkProxy(const ProxyFields& fields) {
  ProxyCheck check = checkManual(fields);
  if (fields.mode == ProxyMode::Manual || check.settings) return check;
  ProxyCheck kept;
  kept.settings = ProxySettings{};
  kept.settings->mode = fields.mode;
  kept.settings->kind = fields.kind;
  return kept;
}

std::string proxyProblemText(const ProxyCheck& check) {
  switch (check.problem) {
    case ProxyProblem::None:
      break;
    case ProxyProblem::NoHost:
      return "请填写代理服务器的地址。";
    case ProxyProblem::BadHost:
      return "代理服务器的地址不对：只填主机名或 IP 地址，不要带“http://”、端口或路径。";
    case ProxyProblem::BadPort:
      return "端口必须是 1 到 65535 之间的数字。";
    case ProxyProblem::BadBypass:
      return "不使用代理的地址中，“" + platform::plainTitle(check.culprit.c_str(), kQuotedChars) +
             "”不是主机名、IP 地址或地址段。每项写一个，例如 example.com、*.example.com、192.168.1.10 或 "
             "192.168.0.0/16，可以带端口（example.com:8080）。";
  }
  return {};
}

std::string proxyProblemLog(const ProxyCheck& check) {
  switch (check.problem) {
    case ProxyProblem::None:
      break;
    case ProxyProblem::NoHost:
      return "no proxy host";
    case ProxyProblem::BadHost:
      return "the proxy host is not a host name or an IP address";
    case ProxyProblem::BadPort:
      return "the proxy port is not a number from 1 to 65535";
    case ProxyProblem::BadBypass:
      return "bypass entry \"" + platform::forLog(check.culprit) + "\" is not a host, an address or an address range";
  }
  return {};
}

std::string proxyName(const ProxySettings& settings) {
  const bool v6 = settings.host.find(':') != std::string::npos;
  return (v6 ? "[" + settings.host + "]" : settings.host) + ":" + std::to_string(settings.port);
}

std::string proxyUri(const ProxySettings& settings) {
  return std::string(settings.kind == ProxyKind::Socks5 ? "socks5://" : "http://") + proxyName(settings);
}

std::string bypassText(const std::vector<std::string>& entries) {
  std::string text;
  for (const auto& entry : entries) text += (text.empty() ? "" : ", ") + entry;
  return text;
}

std::string manualProxyFor(const ProxySettings& settings, const std::string& address) {
  if (settings.mode != ProxyMode::Manual || settings.host.empty()) return {};
  // GIO's resolver for these settings is what the engine asks, so it decides as the engine does.
  std::vector<const gchar*> ignored;
  for (const auto& entry : settings.bypass) ignored.push_back(entry.c_str());
  ignored.push_back(nullptr);
  const std::string uri = proxyUri(settings);
  const platform::GObjectPtr<GProxyResolver> resolver(
      g_simple_proxy_resolver_new(uri.c_str(), const_cast<gchar**>(ignored.data())));
  const platform::GStrvPtr proxies(g_proxy_resolver_lookup(resolver.get(), address.c_str(), nullptr, nullptr));
  const bool direct = !proxies || !proxies[0] || g_str_equal(proxies[0], "direct://");
  return direct ? std::string() : proxyName(settings);
}

std::string proxyNameOf(const std::string& proxyUri) {
  const platform::GUriPtr uri(g_uri_parse(proxyUri.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return {};
  const char* host = g_uri_get_host(uri.get());
  const int port = g_uri_get_port(uri.get());
  // The user and password in the address are left behind: they are never shown.
  const ProxySettings named{
      .mode = ProxyMode::Manual, .kind = ProxyKind::Http, .host = host ? host : "", .port = port, .bypass = {}};
  return named.host.empty() || port <= 0 ? std::string() : proxyName(named);
}

namespace {

struct Lookup {
  platform::GObjectPtr<GCancellable> cancellable;
  std::function<void(const std::string&)> found;
};

void onLookedUp(GObject* resolver, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Lookup> lookup(static_cast<Lookup*>(data));
  const platform::GStrvPtr proxies(g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, nullptr));
  if (!g_cancellable_is_cancelled(lookup->cancellable.get()))
    lookup->found(proxies && proxies[0] ? proxyNameOf(proxies[0]) : "");
}

}  // namespace

void findProxyFor(const ProxySettings& settings, const std::string& address, GCancellable* cancellable,
                  std::function<void(const std::string& proxy)> found) {
  if (settings.mode != ProxyMode::Desktop) {
    found(manualProxyFor(settings, address));
    return;
  }
  auto lookup = std::make_unique<Lookup>(
      Lookup{platform::GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable))), std::move(found)});
  // The answer's handler takes the lookup back.
  g_proxy_resolver_lookup_async(g_proxy_resolver_get_default(), address.c_str(), cancellable, onLookedUp,
                                lookup.release());
}

}  // namespace web
