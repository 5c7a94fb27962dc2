#pragma once
// How the engine reaches the web: as the desktop's proxy setting says (GIO's proxy resolver),
// directly, or through one HTTP or SOCKS5 proxy the user names, with addresses that bypass it.
// Whatever the user types or the settings file holds passes checkProxy before it reaches the
// engine or the file. A proxy's login is never part of these settings: the engine asks for it.
#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace web {

enum class ProxyMode { Desktop, None, Manual };
enum class ProxyKind { Http, Socks5 };

struct ProxySettings {
  ProxyMode mode = ProxyMode::Desktop;
  // The manual proxy; kept while another mode is chosen, so that choosing it again brings it back.
  ProxyKind kind = ProxyKind::Http;
  std::string host;  // an ASCII host name in lower case, or an IP address without brackets
  int port = 0;      // 0 while no manual proxy was given
  // Hosts ("example.com" also stands for its subdomains, as "*.example.com" and ".example.com"
  // do), addresses and address ranges ("10.0.0.0/8"), each optionally with ":port".
  std::vector<std::string> bypass;

  bool operator==(const ProxySettings&) const = default;
};

// The manual proxy's fields as text, as typed in the dialog or read from the file.
struct ProxyFields {
  ProxyMode mode = ProxyMode::Desktop;
  ProxyKind kind = ProxyKind::Http;
  std::string host;
  std::string port;
  // Entries separated by commas, semicolons or spaces (ASCII or full-width).
  std::string bypass;
};

enum class ProxyProblem { None, NoHost, BadHost, BadPort, BadBypass };

struct ProxyCheck {
  std::optional<ProxySettings> settings;  // empty when there is a problem
  ProxyProblem problem = ProxyProblem::None;
  std::string culprit;  // the bypass entry that is not understood
};

// The settings the fields stand for. A manual proxy needs a host and a port from 1 to 65535, and
// every bypass entry must be one the engine understands. In the other modes the manual proxy's
// fields are kept when they pass and dropped when they do not.
ProxyCheck checkProxy(const ProxyFields& fields);

// What the user is told about the problem, in Chinese.
std::string proxyProblemText(const ProxyCheck& check);
// The same for the log.
std::string proxyProblemLog(const ProxyCheck& check);

// The engine's address of the manual proxy: "http://proxy.example:3128", "socks5://[::1]:1080".
std::string proxyUri(const ProxySettings& settings);
// The proxy as the user names it: "proxy.example:3128", "[::1]:1080".
std::string proxyName(const ProxySettings& settings);
// The bypass list as the dialog shows it.
std::string bypassText(const std::vector<std::string>& entries);

// The manual proxy that loading `address` goes through, named as above, or "" when the settings
// are not manual or the address bypasses the proxy (decided as the engine decides it).
std::string manualProxyFor(const ProxySettings& settings, const std::string& address);

// A proxy as a resolver gives it ("http://user:secret@10.0.0.8:3128"), named "host:port" without
// the login it may carry; "" for "direct://" and what is no proxy address.
std::string proxyNameOf(const std::string& proxyUri);

// Finds the proxy that loading `address` goes through, named as above, or "" when it goes direct:
// a manual proxy at once, the desktop's through GIO's resolver (which the engine asks too, and
// which may have to run a PAC script) in the background. `found` never runs once `cancellable`
// (which must be given) is cancelled.
void findProxyFor(const ProxySettings& settings, const std::string& address, GCancellable* cancellable,
                  std::function<void(const std::string& proxy)> found);

}  // namespace web
