// orvanta-feed: a tracking server to try and measure a map control with.
#include <cstdio>

#include "feed_options.h"
#include "feed_session.h"

int main(int argc, char** argv) {
  orvanta::feed::Options options;
  bool help = false;
  std::string error;
  if (!orvanta::feed::parseOptions(argc, argv, options, help, error)) {
    std::fprintf(stderr, "orvanta-feed: %s\n(try --help)\n", error.c_str());
    return 1;
  }
  if (help) {
    std::fputs(orvanta::feed::usageText(), stdout);
    return 0;
  }
  orvanta::feed::FeedSession session(options);
  return session.run();
}
