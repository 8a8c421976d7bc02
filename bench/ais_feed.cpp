// An AIS decoder on the network, for bench/ais_feed.sh: VESSELS vessels,
// each sending its class A position report every 2 to 10 seconds (as
// vessels under way do), as NMEA sentences in UDP datagrams to HOST:PORT,
// for SECONDS seconds. Prints how many it sent.
//   ais_feed HOST:PORT VESSELS SECONDS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <string>
#include <thread>

#include "support/nmea.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ais_feed HOST:PORT VESSELS SECONDS\n");
    return 2;
  }
  const std::string target = argv[1];
  const auto colon = target.rfind(':');
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(std::atoi(target.c_str() + colon + 1)));
  inet_pton(AF_INET, target.substr(0, colon).c_str(), &to.sin_addr);
  const int vessels = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]);
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);

  // Each vessel's next report, earliest first.
  using Clock = std::chrono::steady_clock;
  struct Due {
    Clock::time_point at;
    int vessel;
    bool operator>(const Due& o) const { return at > o.at; }
  };
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> period(2000, 10000);
  std::priority_queue<Due, std::vector<Due>, std::greater<>> queue;
  const Clock::time_point start = Clock::now(), end = start + std::chrono::duration_cast<Clock::duration>(
                                                                     std::chrono::duration<double>(seconds));
  for (int v = 0; v < vessels; ++v) queue.push({start + std::chrono::milliseconds(rng() % 10000), v});
  std::vector<double> lat(static_cast<std::size_t>(vessels)), lon(lat.size());
  for (std::size_t v = 0; v < lat.size(); ++v) lat[v] = 36 + (rng() % 100000) * 1e-4, lon[v] = -6 + (rng() % 100000) * 1e-4;
  long sent = 0;
  while (!queue.empty() && queue.top().at < end) {
    const Due due = queue.top();
    queue.pop();
    std::this_thread::sleep_until(due.at);
    const auto v = static_cast<std::size_t>(due.vessel);
    lat[v] += 1e-4;
    const std::string sentence = orvanta::test::AisPosition(200000000 + static_cast<std::uint32_t>(v), lat[v], lon[v]);
    if (::sendto(fd, sentence.data(), sentence.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) ++sent;
    queue.push({due.at + std::chrono::milliseconds(period(rng)), due.vessel});
  }
  std::printf("ais_feed: %ld position reports sent for %d vessels in %.0f s\n", sent, vessels, seconds);
  ::close(fd);
  return 0;
}
