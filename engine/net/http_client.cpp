#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "engine/base/main_thread_queue.h"

namespace engine {

namespace {

constexpr std::string_view kUnreachableError = "network unreachable (offline switch is on)";
// The worker wakes by itself this often while idle; send/cancel/stop wake it
// at once through curl_multi_wakeup.
constexpr int kIdlePollMs = 10'000;
// Like a browser: more requests to one host wait for a free connection
// (their time-out runs while they wait).
constexpr long kMaxConnectionsPerHost = 6;
constexpr double kMaxTimeoutSeconds = 24.0 * 60.0 * 60.0;

// curl_global_init is not guaranteed thread-safe on every build; a function
// local static runs it exactly once, and the cleanup runs at exit after every
// client built before it is gone.
struct CurlGlobal {
  CURLcode code;
  CurlGlobal() : code(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
  ~CurlGlobal() {
    if (code == CURLE_OK) curl_global_cleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
};

void ensureCurlGlobal() {
  static CurlGlobal global;
  if (global.code != CURLE_OK) {
    throw std::runtime_error(std::string("curl_global_init failed: ") + curl_easy_strerror(global.code));
  }
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// Empty when the request can be handed to curl, else why not.
std::string validate(const HttpRequest& request) {
  if (!isToken(request.method)) return "invalid HTTP method \"" + request.method + "\"";
  if (!std::isfinite(request.timeoutSeconds) || request.timeoutSeconds <= 0.0) {
    return "invalid time-out (must be a positive number of seconds)";
  }
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name)) return "invalid header name \"" + name + "\"";
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return "invalid value for header \"" + name + "\"";
    }
  }
  return {};
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// One request on the worker: the request (curl reads the body from it in
// place), the easy handle and the response being filled.
struct Transfer {
  HttpRequestId id = 0;
  HttpRequest request;
  std::unique_ptr<CURL, EasyDeleter> easy;
  HeaderList headerList;
  HttpResponse response;
  bool bodyTooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const size_t limit = transfer->request.maxBodyBytes;
  if (limit > 0 && n > limit - std::min(limit, transfer->response.body.size())) {
    transfer->bodyTooLarge = true;
    return 0;  // curl aborts the transfer (CURLE_WRITE_ERROR)
  }
  transfer->response.body.append(data, n);
  return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  HttpHeaders& headers = transfer->response.headers;
  if (line.substr(0, 5) == "HTTP/") {
    headers.clear();  // a new response begins (after a 1xx interim one)
  } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    std::string_view more = trim(line);
    if (!headers.empty() && !more.empty()) {
      headers.back().second.append(" ").append(more);  // obsolete line folding
    }
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  return size * count;
}

// A failure in setting up curl for one request; carries the curl text.
struct SetupError {
  CURLcode code;
};

template <class T>
void setOption(CURL* easy, CURLoption option, T value) {
  CURLcode code = curl_easy_setopt(easy, option, value);
  if (code != CURLE_OK) throw SetupError{code};
}

void appendHeader(HeaderList& list, const std::string& line) {
  // On success curl answers the head of the list (a new one when it was
  // empty); on failure the old list is left as it was.
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (!head) throw SetupError{CURLE_OUT_OF_MEMORY};
  if (head != list.get()) list.reset(head);
}

}  // namespace

std::string_view HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoreCase(key, name)) return value;
  }
  return {};
}

bool HttpResponse::hasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& entry) { return equalsIgnoreCase(entry.first, name); });
}

namespace {

// Who still waits for an answer. Lives on the client; deliveries sitting in
// the queue hold it weakly, so a delivery that runs after the client is gone,
// or after its request was cancelled, finds nothing and does nothing.
struct Book {
  std::mutex mutex;
  std::unordered_map<HttpRequestId, HttpClient::Callback> waiting;
};

void deliver(MainThreadQueue& queue, const std::shared_ptr<Book>& book, HttpRequestId id,
             HttpResponse response) {
  queue.post([weak = std::weak_ptr<Book>(book), id, response = std::move(response)]() mutable {
    HttpClient::Callback callback;
    {
      std::shared_ptr<Book> live = weak.lock();
      if (!live) return;
      std::lock_guard lock(live->mutex);
      auto it = live->waiting.find(id);
      if (it == live->waiting.end()) return;
      callback = std::move(it->second);
      live->waiting.erase(it);
    }
    // No lock and no reference to the client here: the callback may send,
    // cancel or destroy the client.
    if (callback) callback(std::move(response));
  });
}

HttpResponse failure(std::string error) {
  HttpResponse response;
  response.error = std::move(error);
  return response;
}

}  // namespace

struct HttpClient::Impl {
  struct Job {
    HttpRequestId id;
    HttpRequest request;
  };

  // Constant after construction; read by both threads.
  std::shared_ptr<MainThreadQueue> queue;
  HttpClientOptions options;
  std::shared_ptr<Book> book = std::make_shared<Book>();
  std::unique_ptr<CURLM, MultiDeleter> multi;

  std::atomic<bool> reachable{true};
  std::atomic<HttpRequestId> nextId{1};

  // Hand-over to the worker, under controlMutex.
  std::mutex controlMutex;
  std::vector<Job> incoming;
  std::vector<HttpRequestId> cancels;
  bool stopping = false;

  std::thread worker;

  void wake() { curl_multi_wakeup(multi.get()); }
  void run();
  std::unique_ptr<Transfer> start(Job& job, std::string& error);
  void finish(Transfer& transfer, CURLcode result);
};

std::unique_ptr<Transfer> HttpClient::Impl::start(Job& job, std::string& error) {
  auto transfer = std::make_unique<Transfer>();
  transfer->id = job.id;
  transfer->request = std::move(job.request);
  transfer->easy.reset(curl_easy_init());
  if (!transfer->easy) {
    error = "could not create a curl handle";
    return nullptr;
  }
  CURL* easy = transfer->easy.get();
  const HttpRequest& request = transfer->request;
  try {
    setOption(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    setOption(easy, CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
    setOption(easy, CURLOPT_NOSIGNAL, 1L);
    setOption(easy, CURLOPT_URL, request.url.c_str());
    setOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(easy, CURLOPT_FOLLOWLOCATION, 0L);
    setOption(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundlePath.empty()) setOption(easy, CURLOPT_CAINFO, options.caBundlePath.c_str());
    if (!options.userAgent.empty()) setOption(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    setOption(easy, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode

    double seconds = std::min(request.timeoutSeconds, kMaxTimeoutSeconds);
    long ms = std::max(1L, static_cast<long>(std::ceil(seconds * 1000.0)));
    setOption(easy, CURLOPT_TIMEOUT_MS, ms);
    setOption(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);

    const bool isPost = request.method == "POST";
    if (isPost || !request.body.empty()) {
      setOption(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      setOption(easy, CURLOPT_POSTFIELDS, request.body.data());
      if (!isPost) setOption(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
      setOption(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
      setOption(easy, CURLOPT_NOBODY, 1L);
    } else {
      setOption(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    bool ownExpect = false;
    for (const auto& [name, value] : request.headers) {
      ownExpect = ownExpect || equalsIgnoreCase(name, "Expect");
      // curl drops "Name:" (no value) from the request; "Name;" sends it empty.
      appendHeader(transfer->headerList, value.empty() ? name + ";" : name + ": " + value);
    }
    // No "100-continue" round trip before sending a body.
    if (!ownExpect) appendHeader(transfer->headerList, "Expect:");
    setOption(easy, CURLOPT_HTTPHEADER, transfer->headerList.get());

    setOption(easy, CURLOPT_WRITEFUNCTION, onBody);
    setOption(easy, CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
    setOption(easy, CURLOPT_HEADERFUNCTION, onHeader);
    setOption(easy, CURLOPT_HEADERDATA, static_cast<void*>(transfer.get()));
  } catch (const SetupError& e) {
    error = std::string("could not set up the request: ") + curl_easy_strerror(e.code);
    return nullptr;
  }
  return transfer;
}

void HttpClient::Impl::finish(Transfer& transfer, CURLcode result) {
  HttpResponse& response = transfer.response;
  long status = 0;
  if (curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) {
    response.status = status;
  }
  if (result != CURLE_OK && transfer.bodyTooLarge) {
    response.error = "reply larger than " + std::to_string(transfer.request.maxBodyBytes) + " bytes; aborted";
  } else if (result != CURLE_OK) {
    response.error = curl_easy_strerror(result);
    std::string_view detail = trim(transfer.errorBuffer);
    if (!detail.empty()) response.error.append(": ").append(detail);
    response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
  }
  deliver(*queue, book, transfer.id, std::move(response));
}

void HttpClient::Impl::run() {
  std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> active;
  std::vector<Job> jobs;
  std::vector<HttpRequestId> cancelled;
  CURLM* m = multi.get();

  for (;;) {
    {
      std::lock_guard lock(controlMutex);
      if (stopping) break;
      jobs.swap(incoming);
      cancelled.swap(cancels);
    }
    for (Job& job : jobs) {
      std::string error;
      std::unique_ptr<Transfer> transfer = start(job, error);
      if (transfer && curl_multi_add_handle(m, transfer->easy.get()) != CURLM_OK) {
        error = "could not start the transfer";
        transfer.reset();
      }
      if (!transfer) {
        deliver(*queue, book, job.id, failure(std::move(error)));
        continue;
      }
      HttpRequestId id = transfer->id;
      active.emplace(id, std::move(transfer));
    }
    jobs.clear();
    for (HttpRequestId id : cancelled) {
      auto it = active.find(id);
      if (it == active.end()) continue;  // already done
      curl_multi_remove_handle(m, it->second->easy.get());
      active.erase(it);
    }
    cancelled.clear();

    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      CURLcode result = message->data.result;
      void* user = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &user);
      auto* transfer = static_cast<Transfer*>(user);
      const HttpRequestId id = transfer->id;
      curl_multi_remove_handle(m, easy);
      finish(*transfer, result);
      active.erase(id);
    }
    curl_multi_poll(m, nullptr, 0, kIdlePollMs, nullptr);
  }

  for (auto& [id, transfer] : active) curl_multi_remove_handle(m, transfer->easy.get());
}

HttpClient::HttpClient(std::shared_ptr<MainThreadQueue> queue, HttpClientOptions options)
    : impl_(std::make_unique<Impl>()) {
  if (!queue) throw std::invalid_argument("HttpClient needs a main-thread queue");
  ensureCurlGlobal();
  impl_->queue = std::move(queue);
  impl_->options = std::move(options);
  impl_->multi.reset(curl_multi_init());
  if (!impl_->multi) throw std::runtime_error("curl_multi_init failed");
  curl_multi_setopt(impl_->multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
  impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
}

HttpClient::~HttpClient() {
  // Drop the callbacks first: deliveries already queued now find nothing.
  std::unordered_map<HttpRequestId, Callback> dropped;
  {
    std::lock_guard lock(impl_->book->mutex);
    dropped.swap(impl_->book->waiting);
  }
  {
    std::lock_guard lock(impl_->controlMutex);
    impl_->stopping = true;
  }
  impl_->wake();
  impl_->worker.join();
  // `dropped` goes here, on this thread, after the worker is gone.
}

HttpRequestId HttpClient::send(HttpRequest request, Callback callback) {
  const HttpRequestId id = impl_->nextId.fetch_add(1, std::memory_order_relaxed);
  {
    std::lock_guard lock(impl_->book->mutex);
    impl_->book->waiting.emplace(id, std::move(callback));
  }
  std::string error = validate(request);
  if (error.empty() && !impl_->reachable.load(std::memory_order_acquire)) error = kUnreachableError;
  if (!error.empty()) {
    deliver(*impl_->queue, impl_->book, id, failure(std::move(error)));
    return id;
  }
  {
    std::lock_guard lock(impl_->controlMutex);
    impl_->incoming.push_back({id, std::move(request)});
  }
  impl_->wake();
  return id;
}

bool HttpClient::cancel(HttpRequestId id) {
  HttpClient::Callback dropped;  // destroyed after the lock is released
  {
    std::lock_guard lock(impl_->book->mutex);
    auto it = impl_->book->waiting.find(id);
    if (it == impl_->book->waiting.end()) return false;
    dropped = std::move(it->second);
    impl_->book->waiting.erase(it);
  }
  {
    std::lock_guard lock(impl_->controlMutex);
    auto& incoming = impl_->incoming;
    auto queued = std::find_if(incoming.begin(), incoming.end(), [id](const Impl::Job& j) { return j.id == id; });
    if (queued != incoming.end()) {
      incoming.erase(queued);  // never reached the worker
      return true;
    }
    impl_->cancels.push_back(id);
  }
  impl_->wake();
  return true;
}

size_t HttpClient::pendingCount() const {
  std::lock_guard lock(impl_->book->mutex);
  return impl_->book->waiting.size();
}

void HttpClient::setReachable(bool reachable) { impl_->reachable.store(reachable, std::memory_order_release); }

bool HttpClient::reachable() const { return impl_->reachable.load(std::memory_order_acquire); }

}  // namespace engine
