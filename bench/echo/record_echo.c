/* The least a control can do with a tracking server's records: answer each
 * one and nothing else. live_feed.sh runs orvanta-feed against it first, so
 * the control's intake has a reference measured the same day on the same
 * machine.
 *
 *   record_echo udp PORT          answer datagrams arriving on PORT
 *   record_echo tcp HOST:PORT     connect to the feed and answer its stream
 *
 * A position or object gets its ObjectAck (id, type and status copied), a
 * message its MessageAck, an identify request a reply of zeros. UDP reads
 * and answers in batches of 64 (recvmmsg, sendmmsg). Runs until killed or,
 * over TCP, until the feed closes. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum { kBatch = 64, kSlot = 1024 };

static int32_t code_of(const unsigned char* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

static void put_code(unsigned char* p, int32_t code) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)((uint32_t)code >> (8 * i));
}

/* Payload size of what a server sends, -1 for anything else. */
static int payload_size(int32_t code) {
  switch (code) {
    case 700: return 4;
    case 702: return 748;
    case 703: return 273;
    case 704: return 80;
    case 705: return 280;
    default: return -1;
  }
}

/* Writes the answer to the record at `in` into `out`; its length, 0 for none. */
static size_t answer(const unsigned char* in, size_t n, unsigned char* out) {
  if (n < 4) return 0;
  switch (code_of(in)) {
    case 700:
      put_code(out, 800);
      memset(out + 4, 0, 273);
      return 277;
    case 702:
    case 704:
      if (n < 16) return 0;
      put_code(out, 802);
      memcpy(out + 4, in + 4, 12);
      return 16;
    case 703:
      put_code(out, 801);
      return 4;
    default:
      return 0;
  }
}

static void big_buffers(int fd) {
  int size = 8 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

static int run_udp(int port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  struct sockaddr_in at = {.sin_family = AF_INET, .sin_port = htons((uint16_t)port)};
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  big_buffers(fd);
  if (fd < 0 || bind(fd, (struct sockaddr*)&at, sizeof at) != 0) {
    perror("record_echo: bind");
    return 1;
  }
  static unsigned char in[kBatch][kSlot], out[kBatch][288];
  struct sockaddr_in from[kBatch];
  struct iovec iov_in[kBatch], iov_out[kBatch];
  struct mmsghdr msgs_in[kBatch], msgs_out[kBatch];
  for (;;) {
    memset(msgs_in, 0, sizeof msgs_in);
    for (int k = 0; k < kBatch; ++k) {
      iov_in[k] = (struct iovec){in[k], kSlot};
      msgs_in[k].msg_hdr.msg_iov = &iov_in[k];
      msgs_in[k].msg_hdr.msg_iovlen = 1;
      msgs_in[k].msg_hdr.msg_name = &from[k];
      msgs_in[k].msg_hdr.msg_namelen = sizeof from[k];
    }
    /* Blocks for the first datagram, then takes what else is there. */
    int got = recvmmsg(fd, msgs_in, kBatch, MSG_WAITFORONE, NULL);
    if (got < 0) {
      if (errno == EINTR) continue;
      perror("record_echo: recvmmsg");
      return 1;
    }
    int replies = 0;
    memset(msgs_out, 0, sizeof msgs_out);
    for (int k = 0; k < got; ++k) {
      size_t n = answer(in[k], msgs_in[k].msg_len, out[replies]);
      if (n == 0) continue;
      iov_out[replies] = (struct iovec){out[replies], n};
      msgs_out[replies].msg_hdr.msg_iov = &iov_out[replies];
      msgs_out[replies].msg_hdr.msg_iovlen = 1;
      msgs_out[replies].msg_hdr.msg_name = &from[k];
      msgs_out[replies].msg_hdr.msg_namelen = msgs_in[k].msg_hdr.msg_namelen;
      ++replies;
    }
    for (int sent = 0; sent < replies;) {
      int n = sendmmsg(fd, msgs_out + sent, (unsigned)(replies - sent), 0);
      if (n < 0 && errno != EINTR) break;
      if (n > 0) sent += n;
    }
  }
}

static int run_tcp(const char* where) {
  char host[256];
  const char* colon = strrchr(where, ':');
  if (!colon || (size_t)(colon - where) >= sizeof host) {
    fprintf(stderr, "record_echo: tcp HOST:PORT\n");
    return 2;
  }
  memcpy(host, where, (size_t)(colon - where));
  host[colon - where] = 0;
  struct addrinfo hints = {.ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM}, *found = NULL;
  if (getaddrinfo(host, colon + 1, &hints, &found) != 0 || !found) {
    fprintf(stderr, "record_echo: cannot resolve %s\n", where);
    return 1;
  }
  int fd = socket(found->ai_family, SOCK_STREAM, 0);
  big_buffers(fd);
  /* The feed may still be starting: try for ten seconds. */
  int connected = -1;
  for (int attempt = 0; attempt < 100 && connected != 0; ++attempt) {
    connected = connect(fd, found->ai_addr, found->ai_addrlen);
    if (connected != 0) {
      close(fd);
      fd = socket(found->ai_family, SOCK_STREAM, 0);
      big_buffers(fd);
      usleep(100000);
    }
  }
  freeaddrinfo(found);
  if (connected != 0) {
    perror("record_echo: connect");
    return 1;
  }
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  enum { kIn = 1 << 20 };
  static unsigned char in[kIn], out[kIn];
  size_t have = 0;
  for (;;) {
    ssize_t n = recv(fd, in + have, kIn - have, 0);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    have += (size_t)n;
    size_t at = 0, out_length = 0;
    while (have - at >= 4 && out_length + 288 <= sizeof out) {
      int size = payload_size(code_of(in + at));
      if (size < 0) {
        fprintf(stderr, "record_echo: unknown record code %d\n", code_of(in + at));
        return 1;
      }
      if (have - at < 4 + (size_t)size) break;
      out_length += answer(in + at, 4 + (size_t)size, out + out_length);
      at += 4 + (size_t)size;
    }
    memmove(in, in + at, have - at);
    have -= at;
    for (size_t sent = 0; sent < out_length;) {
      ssize_t w = send(fd, out + sent, out_length - sent, MSG_NOSIGNAL);
      if (w < 0 && errno != EINTR) return 0;
      if (w > 0) sent += (size_t)w;
    }
  }
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "udp") == 0) return run_udp(atoi(argv[2]));
  if (argc == 3 && strcmp(argv[1], "tcp") == 0) return run_tcp(argv[2]);
  fprintf(stderr, "usage: record_echo udp PORT | record_echo tcp HOST:PORT\n");
  return 2;
}
