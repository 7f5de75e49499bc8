#pragma once
// JSON-RPC messages over a pair of file descriptors, framed by Content-Length headers.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace tovarin::stagetool::lsp {

class Transport {
 public:
  // Bodies larger than this are read past and answered with an error, never kept.
  static constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

  Transport(int in, int out) : in_(in), out_(out) {}

  struct Message {
    enum class Kind { Body, Malformed, TooLarge } kind = Kind::Body;
    std::string body;
  };
  // The next message; none at the end of the input.
  std::optional<Message> Read();
  // Writes one message whole; callable from any thread. False when the output is gone.
  bool Write(const std::string& body);

 private:
  bool Fill();
  std::optional<std::string> HeaderLine();

  int in_, out_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool ended_ = false;
  std::mutex writing_;
};

}  // namespace tovarin::stagetool::lsp
