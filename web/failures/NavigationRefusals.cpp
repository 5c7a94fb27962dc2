/*
 * Queues approved navigations until they are answered; when the process ends, the newest recent
 * one is put into a refused set that related windows share by pointer.
 */
#include "web/failures/NavigationRefusals.h"

namespace web {

std::string NavigationRefusals::withoutFragment(const std::string& address) {
  return address.substr(0, address.find('#'));
}

void NavigationRefusals::decided(const std::string& address, Clock::time_point now) {
  waiting_.emplace_back(withoutFragment(address), now);
  if (waiting_.size() > kMaxWaiting) waiting_.pop_front();
}

void NavigationRefusals::answered(const std::string& address) {
  std::erase_if(waiting_, [key = withoutFragment(address)](const auto& entry) { return entry.first == key; });
}

bool NavigationRefusals::isRefused(const std::string& address) const {
  return refused_->count(withoutFragment(address)) > 0;
}

std::optional<std::string> NavigationRefusals::takeRefused(Clock::time_point now) {
  std::optional<std::string> refused;
  // Entries stand in order of arrival, so the last match wins: of waits of 7 s, 3 s and 1 s, the 1
  // s one is taken.
  for (const auto& [address, decided] : waiting_)
    if (now - decided < kWait) refused = address;  // the latest one that is recent enough
  waiting_.clear();
  // Once the set is full, the address is still returned but not recorded.
  if (refused && refused_->size() < kMaxRefused) refused_->insert(*refused);
  return refused;
}

}  // namespace web
