/*
 * Reads and writes Content-Length framed messages over raw file descriptors. Fill appends input
 * chunks to one buffer with a read cursor, and HeaderLine takes lines from it. Read parses a
 * header block, then consumes exactly the declared body, keeping it only when the headers were
 * sound and the size within kMaxBody. Write frames a body and writes it whole under a mutex, so
 * writers on several threads never interleave.
 */
#include "lsp_transport.h"

#include <cerrno>
#include <charconv>
#include <unistd.h>

namespace tovarin::stagetool::lsp {

bool Transport::Fill() {
  if (ended_) return false;
  // The buffer is emptied only when fully consumed, so unread bytes are never lost.
  if (at_ > 0 && at_ == buffer_.size()) {
    buffer_.clear();
    at_ = 0;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(in_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    // A read interrupted by a signal is retried; end of input or an error ends the stream for
    // good.
    if (n < 0 && errno == EINTR) continue;
    ended_ = true;
    return false;
  }
}

std::optional<std::string> Transport::HeaderLine() {
  for (;;) {
    const std::size_t nl = buffer_.find('\n', at_);
    if (nl != std::string::npos) {
      std::string line = buffer_.substr(at_, nl - at_);
      at_ = nl + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // A line with no newline within the next 8192 buffered bytes is dropped. What comes back is a
    // non-empty line with no colon, which Read counts as malformed.
    if (buffer_.size() - at_ > 8192) {  // no header is this long: drop it
      at_ = buffer_.size();
      return std::string("\x01");
    }
    if (!Fill()) return std::nullopt;
  }
}

std::optional<Transport::Message> Transport::Read() {
  std::optional<std::size_t> length;
  bool malformed = false, any = false;
  for (;;) {
    const auto line = HeaderLine();
    if (!line) return std::nullopt;
    if (line->empty()) {
      if (!any) continue;  // blank lines between messages
      break;
    }
    any = true;
    const std::size_t colon = line->find(':');
    if (colon == std::string::npos) {
      malformed = true;
      continue;
    }
    std::string name = line->substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Header names match case-insensitively and other headers are ignored. The value may have
    // leading spaces but nothing after its digits, and a later valid Content-Length replaces an
    // earlier one.
    if (name != "content-length") continue;
    std::size_t value = 0;
    std::size_t i = colon + 1;
    while (i < line->size() && (*line)[i] == ' ') ++i;
    const char* end = line->data() + line->size();
    const auto [p, ec] = std::from_chars(line->data() + i, end, value);
    if (ec != std::errc() || p != end)
      malformed = true;
    else
      length = value;
  }
  // Without a length the body cannot be found, so nothing is read past the headers.
  if (!length) return Message{Message::Kind::Malformed, {}};
  Message m;
  // Malformed headers take priority over an oversized length.
  m.kind = malformed ? Message::Kind::Malformed : *length > kMaxBody ? Message::Kind::TooLarge : Message::Kind::Body;
  // The body is read (or passed over) whole so that the next message starts where it should.
  std::size_t left = *length;
  while (left > 0) {
    // Input that ends mid-body gives no message, the same as the end of input.
    if (at_ == buffer_.size() && !Fill()) return std::nullopt;
    const std::size_t n = std::min(left, buffer_.size() - at_);
    if (m.kind == Message::Kind::Body) m.body.append(buffer_, at_, n);
    at_ += n;
    left -= n;
    if (at_ == buffer_.size()) {
      buffer_.clear();
      at_ = 0;
    }
  }
  return m;
}

bool Transport::Write(const std::string& body) {
  const std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  std::lock_guard lock(writing_);
  // Partial writes continue from where they stopped; a zero or failing write reports the output
  // gone.
  for (std::size_t done = 0; done < message.size();) {
    const ssize_t n = ::write(out_, message.data() + done, message.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tovarin::stagetool::lsp
