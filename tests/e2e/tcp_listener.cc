// A TCP listener of a test's own, on the loopback address: it prints the
// port it was given, then waits until its standard input ends (the test's
// word that whatever could connect has ended), takes every connection made
// meanwhile and reads what each sent, and prints
// "connections=N bytes=M" before it ends. Nothing is timed: a connection
// made while it waited stays queued until it looks.
//
// Usage: tcp_listener

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

int main() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    perror("tcp_listener");
    return 1;
  }
  std::printf("%d\n", ntohs(address.sin_port));
  std::fflush(stdout);

  char buffer[4096];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }

  fcntl(listener, F_SETFL, O_NONBLOCK);
  int connections = 0;
  long bytes = 0;
  for (int client; (client = accept(listener, nullptr, nullptr)) >= 0;) {
    ++connections;
    // The sender has ended by now: read to the end of what it sent, or
    // while anything is there.
    fcntl(client, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = read(client, buffer, sizeof buffer)) > 0;) bytes += got;
    close(client);
  }
  std::printf("connections=%d bytes=%ld\n", connections, bytes);
  return 0;
}
