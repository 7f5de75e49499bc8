/*
 * Serves a language server over JSON-RPC. Server reads each message from the Transport on one
 * thread, answers requests in turn from a StageView built the first time a request needs it, and
 * passes opened and changed texts to DiagnosticsWorker. The worker's two threads share one mutex:
 * one loads the newest text and publishes its first diagnostics, and the other runs the slower
 * search on that loaded view. A result is published only while its version is still the newest.
 * Requests other than initialize are refused until initialize, and requests after shutdown are
 * refused too. exit returns 0 only after shutdown.
 */
#include "lsp_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "../tr.h"
#include "lsp_stage.h"
#include "lsp_text.h"
#include "lsp_transport.h"

namespace tovarin::stagetool {

namespace {

using namespace lsp;
using Clock = std::chrono::steady_clock;

// JSON-RPC and LSP error codes.
enum ErrorCode {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
};

// Typing pauses shorter than this cost no check; the newest text is the one checked.
constexpr auto kDebounce = std::chrono::milliseconds(20);

// Compact JSON, so each message is written on a single line.
std::string Json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// Checks documents off the reading thread, newest text only: a text replaced while it waits
// is never checked, and what is found for a replaced text is never published. The load and
// the warnings go out at once; check's short search, which takes longest, runs on a thread
// of its own and adds its warnings after, so that a new text never waits for a search.
class DiagnosticsWorker {
 public:
  // The threads start inside the initializer list. That is only sound because out_, mutex_, wake_,
  // stop_, the job maps and latest_ are declared before loads_ and searches_, so they exist before
  // either thread runs.
  explicit DiagnosticsWorker(Transport& out)
      : out_(out), loads_([this] { Run(waiting_, false); }), searches_([this] { Run(searching_, true); }) {}
  // stop_ is set under the lock so that a thread cannot miss the wake between checking stop_ and
  // waiting. Jobs still queued are dropped.
  ~DiagnosticsWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    loads_.join();
    searches_.join();
  }

  // Records the version as the newest and drops any pending search for the URI, whose result would
  // be stale. It then replaces the waiting load, so a second change within the delay replaces the
  // text and moves the due time later.
  void Post(const QString& uri, int version, std::string text, Units units, Clock::duration delay) {
    {
      std::lock_guard lock(mutex_);
      latest_[uri] = version;
      searching_.erase(uri);
      waiting_[uri] = {version, units, Clock::now() + delay, std::move(text), nullptr, {}};
    }
    wake_.notify_all();
  }

  // Published under the lock, as the workers publish: nothing older can follow the empty list.
  void Close(const QString& uri) {
    // Clearing latest_ makes Newest false for any job already in progress, so its result is never
    // published after this empty list.
    std::lock_guard lock(mutex_);
    latest_.erase(uri);
    waiting_.erase(uri);
    searching_.erase(uri);
    Publish(uri, std::nullopt, QJsonArray{});
  }

 private:
  // A load job carries text, and a search job carries the loaded view plus the diagnostics already
  // published for it.
  struct Job {
    int version = 0;
    Units units = Units::Utf16;
    Clock::time_point due;
    std::string text;                         // to load
    std::shared_ptr<const StageView> view;   // loaded, to search
    QJsonArray first;                         // what was published without the search
  };
  using Jobs = std::map<QString, Job>;

  bool Newest(const QString& uri, int version) const {
    const auto latest = latest_.find(uri);
    // A job is newest only if its version matches latest_ and no newer text is waiting. The load
    // thread has already removed its own job from waiting_, so that job does not block itself.
    return latest != latest_.end() && latest->second == version && !waiting_.count(uri);
  }

  // Both threads run this loop with the lock held at the top, and they release it only while
  // loading or searching. The job due soonest is taken, found by a linear scan of the map.
  void Run(Jobs& jobs, bool search) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stop_) return;
      if (jobs.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto next = jobs.begin();
      for (auto it = jobs.begin(); it != jobs.end(); ++it)
        if (it->second.due < next->second.due) next = it;
      if (Clock::now() < next->second.due) {
        // Post's notify_all ends the wait early. The due time is then found again, since the job
        // may have been replaced or removed.
        wake_.wait_until(lock, next->second.due);
        continue;  // the text may have been replaced meanwhile
      }
      const QString uri = next->first;
      Job job = std::move(next->second);
      jobs.erase(next);
      lock.unlock();
      try {
        if (search) {
          const TextLines lines(job.view->text, job.units);
          const QJsonArray all = Diagnostics(*job.view, lines, true);
          lock.lock();
          // The full diagnostics replace the first ones only if the text is still newest and
          // something differs, so an unchanged result is not sent twice.
          if (Newest(uri, job.version) && all != job.first) Publish(uri, job.version, all);
          continue;
        }
        std::shared_ptr<const StageView> view = ViewStage(std::move(job.text));
        const TextLines lines(view->text, job.units);
        bool searchLeft = false;
        QJsonArray first = Diagnostics(*view, lines, false, &searchLeft);
        lock.lock();
        // A stale load is dropped with the lock already held, which the loop top expects.
        if (!Newest(uri, job.version)) continue;
        Publish(uri, job.version, first);
        if (searchLeft) {
          // The search job is due at once, and the view and first diagnostics are moved into it.
          searching_[uri] = {job.version, job.units, Clock::now(), {}, std::move(view), std::move(first)};
          wake_.notify_all();
        }
      } catch (const std::exception&) {
        // The exception may come before or after the lock was taken again, so it is taken only if
        // it is not already held.
        if (!lock.owns_lock()) lock.lock();  // say nothing rather than something wrong
      }
    }
  }

  // Close and both worker threads call this with mutex_ held, so their publishes reach the
  // transport in the order their checks were decided.
  void Publish(const QString& uri, std::optional<int> version, const QJsonArray& diagnostics) {
    QJsonObject params{{"uri", uri}, {"diagnostics", diagnostics}};
    if (version) params["version"] = *version;
    out_.Write(Json(QJsonObject{{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}}));
  }

  Transport& out_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  Jobs waiting_;    // texts to load
  Jobs searching_;  // loaded stages to search
  std::map<QString, int> latest_;
  std::thread loads_, searches_;
};

struct Document {
  int version = 0;
  std::string text;
  // Reset to null on every open and change, so the next request builds it from the current text.
  std::unique_ptr<StageView> view;  // made when a request first needs it
};

struct Failure {
  int code;
  std::string message;
};

class Server {
 public:
  // transport_ is declared before worker_, so it is built first and outlives the worker, whose
  // destructor joins its threads.
  Server(int in, int out) : transport_(in, out), worker_(transport_) {}

  int Serve() {
    // The loop ends when Read gives nothing. Framing and parse errors are answered with a null id,
    // and the loop carries on.
    while (const auto message = transport_.Read()) {
      if (message->kind == Transport::Message::Kind::TooLarge) {
        Error(QJsonValue::Null, {kInvalidRequest, "message too large"});
        continue;
      }
      if (message->kind == Transport::Message::Kind::Malformed) {
        Error(QJsonValue::Null, {kParseError, "malformed header"});
        continue;
      }
      QJsonParseError parse{};
      const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(message->body), &parse);
      if (parse.error != QJsonParseError::NoError) {
        Error(QJsonValue::Null, {kParseError, "parse error: " + parse.errorString().toStdString()});
        continue;
      }
      if (!doc.isObject()) {
        Error(QJsonValue::Null, {kInvalidRequest, "not a request"});
        continue;
      }
      const QJsonObject m = doc.object();
      // exit is checked before Handle, so it ends the loop even before initialize. It gives 0 only
      // after shutdown.
      if (m.value("method") == "exit") return shutDown_ ? 0 : 1;
      Handle(m);
    }
    return 1;  // the client went away without exit
  }

 private:
  void Handle(const QJsonObject& m) {
    const QJsonValue id = m.value("id");
    // The presence of id makes a request even when id is null. Without one, the message is a
    // notification and never gets an answer.
    const bool request = m.contains("id");
    const QJsonValue method = m.value("method");
    if (!method.isString()) {
      // A response to a request of ours (we send none) or nonsense.
      if (request && !m.contains("result") && !m.contains("error")) Error(id, {kInvalidRequest, "no method"});
      return;
    }
    const QString name = method.toString();
    const QJsonObject params = m.value("params").toObject();
    try {
      // Notifications are handled before the initialize check. Exceptions they throw are caught
      // below and not answered.
      if (!request) return Notify(name, params);
      // initialize is answered before the initialized_ test, so a repeated initialize is answered
      // again.
      if (name == "initialize") return Reply(id, Initialize(params));
      if (!initialized_) return Error(id, {kServerNotInitialized, "initialize first"});
      if (shutDown_) return Error(id, {kInvalidRequest, "shut down"});
      if (name == "shutdown") {
        shutDown_ = true;
        return Reply(id, QJsonValue::Null);
      }
      Reply(id, Answer(name, params));
    } catch (const Failure& f) {
      if (request) Error(id, f);
    } catch (const std::exception& e) {
      if (request) Error(id, {kInternalError, e.what()});
    }
  }

  QJsonValue Initialize(const QJsonObject& params) {
    initialized_ = true;
    // UTF-8 positions when the client offers them: they cost nothing to count.
    const QJsonArray encodings =
        params.value("capabilities").toObject().value("general").toObject().value("positionEncodings").toArray();
    // A client that does not list UTF-8 gets UTF-16, the LSP default.
    units_ = encodings.contains(QJsonValue("utf-8")) ? Units::Utf8 : Units::Utf16;
    if (params.value("locale").toString().startsWith("ja")) InstallJapanese();
    snippets_ = params.value("capabilities").toObject().value("textDocument").toObject().value("completion")
                    .toObject().value("completionItem").toObject().value("snippetSupport").toBool();
    const QJsonObject capabilities{
        {"positionEncoding", units_ == Units::Utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", QJsonObject{{"openClose", true}, {"change", 1}}},
        {"hoverProvider", true},
        {"codeActionProvider", QJsonObject{{"codeActionKinds", QJsonArray{"quickfix"}}}},
        {"inlayHintProvider", true},
        {"documentSymbolProvider", true},
        {"foldingRangeProvider", true},
        {"completionProvider", QJsonObject{{"triggerCharacters", QJsonArray{}}}},
    };
    return QJsonObject{{"capabilities", capabilities},
                       {"serverInfo", QJsonObject{{"name", "tovarin-stage"}}}};
  }

  void Notify(const QString& name, const QJsonObject& params) {
    const QJsonObject doc = params.value("textDocument").toObject();
    const QString uri = doc.value("uri").toString();
    if (name == "textDocument/didOpen") {
      Document& d = docs_[uri];
      // A missing version or text reads as 0 or empty. The new text is posted with no delay, so it
      // is checked at once.
      d = {doc.value("version").toInt(), doc.value("text").toString().toStdString(), nullptr};
      worker_.Post(uri, d.version, d.text, units_, Clock::duration::zero());
    } else if (name == "textDocument/didChange") {
      const auto it = docs_.find(uri);
      const QJsonArray changes = params.value("contentChanges").toArray();
      if (it == docs_.end() || changes.isEmpty()) return;
      // Whole texts, as asked for; a change of a range, from a client that sends them anyway, is applied.
      std::string text = std::move(it->second.text);
      for (const QJsonValue& c : changes) {
        const QJsonObject change = c.toObject();
        std::string replacement = change.value("text").toString().toStdString();
        if (!change.contains("range")) {
          text = std::move(replacement);
          continue;
        }
        const QJsonObject r = change.value("range").toObject();
        // Rebuilt for each change, because every earlier change in the batch moves the offsets.
        const TextLines lines(text, units_);
        const auto at = [&](const char* key) {
          const QJsonObject p = r.value(key).toObject();
          return lines.OffsetOf({p.value("line").toInt(), p.value("character").toInt()});
        };
        // The max keeps a reversed range from making to - from wrap around as an unsigned size.
        const std::size_t from = at("start"), to = std::max(from, at("end"));
        text.replace(from, to - from, replacement);
      }
      it->second = {doc.value("version").toInt(), std::move(text), nullptr};
      // Changes wait kDebounce, so a quick run of edits is loaded once, as its newest text.
      worker_.Post(uri, it->second.version, it->second.text, units_, kDebounce);
    } else if (name == "textDocument/didClose") {
      docs_.erase(uri);
      worker_.Close(uri);
    }
    // Everything else ($/cancelRequest, $/setTrace, initialized, ...) needs nothing: requests
    // are answered in turn, so none is still pending when its cancellation arrives.
  }

  QJsonValue Answer(const QString& name, const QJsonObject& params) {
    const QString uri = params.value("textDocument").toObject().value("uri").toString();
    const auto position = [&](const char* key = "position") {
      const QJsonObject p = params.value(key).toObject();
      return TextPosition{p.value("line").toInt(), p.value("character").toInt()};
    };
    const bool known = name == "textDocument/hover" || name == "textDocument/codeAction" ||
                       name == "textDocument/inlayHint" || name == "textDocument/documentSymbol" ||
                       name == "textDocument/foldingRange" || name == "textDocument/completion";
    // The known list is checked before the document lookup, so an unknown method gets
    // kMethodNotFound even for an unopened URI.
    if (!known) throw Failure{kMethodNotFound, "unknown method " + name.toStdString()};
    const auto it = docs_.find(uri);
    if (it == docs_.end()) throw Failure{kInvalidParams, "unknown document " + uri.toStdString()};
    Document& d = it->second;
    // Built from the latest text on the first request after each change. Later requests reuse it
    // until the next change.
    if (!d.view) d.view = ViewStage(d.text);
    const StageView& view = *d.view;
    const TextLines lines(view.text, units_);
    const auto range = [&] {
      const QJsonObject r = params.value("range").toObject();
      const auto at = [&](const char* key) {
        const QJsonObject p = r.value(key).toObject();
        return lines.OffsetOf({p.value("line").toInt(), p.value("character").toInt()});
      };
      return std::pair{at("start"), at("end")};
    };
    if (name == "textDocument/hover") return Hover(view, lines, lines.OffsetOf(position()));
    if (name == "textDocument/codeAction") {
      const auto [from, to] = range();
      return CodeActions(view, lines, uri, from, to);
    }
    if (name == "textDocument/inlayHint") {
      const auto [from, to] = range();
      return InlayHints(view, lines, from, to);
    }
    if (name == "textDocument/documentSymbol") return Symbols(view, lines);
    if (name == "textDocument/foldingRange") return Folding(view, lines);
    // Every other known method has returned above, so only completion reaches this line.
    return Completion(view, lines, lines.OffsetOf(position()), snippets_);
  }

  void Reply(const QJsonValue& id, const QJsonValue& result) {
    transport_.Write(Json(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}));
  }
  void Error(const QJsonValue& id, const Failure& f) {
    transport_.Write(Json(QJsonObject{
        {"jsonrpc", "2.0"},
        {"id", id},
        {"error", QJsonObject{{"code", f.code}, {"message", QString::fromStdString(f.message)}}}}));
  }

  // Set by initialize and used both for positions in requests and for the units passed with each
  // posted text.
  Units units_ = Units::Utf16;
  Transport transport_;
  DiagnosticsWorker worker_;
  std::map<QString, Document> docs_;
  bool initialized_ = false;
  bool shutDown_ = false;
  bool snippets_ = false;
};

}  // namespace

int RunLsp(int in, int out) {
  Server server(in, out);
  return server.Serve();
}

}  // namespace tovarin::stagetool
