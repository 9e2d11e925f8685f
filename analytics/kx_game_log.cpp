/*
 * Turns each logged event into a Job on the caller's thread, queues it for a process-wide worker
 * pool, and leaves the slow work to the workers. BaseLog captures what depends on the running
 * World (sink, main-thread queue), so a worker never has to look the World up. A worker updates
 * the trail, sends the event, runs the leg, then posts the social copy back to the main thread.
 * Two mutexes split the shared state: one covers the queue, busy count and leg, the other the
 * trail. The direct calls at the end bypass the queue.
 */
#include "analytics/kx_game_log.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "analytics/analytics_services.h"
#include "analytics/kx_game_log_code.h"
#include "analytics/my_firebase.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/world.h"
#include "platform/social_client.h"
#include "utils/collection_extensions.h"

namespace ink {

namespace {

// Merges several lambdas into one callable, so that std::visit picks the overload matching the
// type held by the variant.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example "é" is C3 A9: C3
// counts, A9 does not, giving 1.
size_t CodePoints(std::string_view text) {
  size_t n = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Lets process() reject an event before posting it, because ToParameters would otherwise throw
// inside the main-thread task, outside the worker's try block.
bool HoldsAbsentValue(const std::optional<EventData>& data) {
  if (!data) return false;
  for (const auto& entry : *data) {
    if (entry.value.absent()) return true;
  }
  return false;
}

// One parameter per entry, in order, typed by the value. Throws on an
// absent value.
std::vector<platform::EventParameter> ToParameters(const std::optional<EventData>& data) {
  std::vector<platform::EventParameter> out;
  if (!data) return out;
  out.reserve(data->size());
  for (const auto& entry : *data) {
    std::visit(Overloaded{
                   [&](std::monostate) -> void {
                     throw std::invalid_argument("the value of \"" + entry.key + "\" is absent");
                   },
                   [&](int32_t v) { out.emplace_back(entry.key, v); },
                   [&](int64_t v) { out.emplace_back(entry.key, v); },
                   [&](float v) { out.emplace_back(entry.key, v); },
                   [&](double v) { out.emplace_back(entry.key, v); },
                   [&](const std::string& v) { out.emplace_back(entry.key, v); },
               },
               entry.value.storage());
  }
  return out;
}

// The main-thread end of one event: the copy to the social network's log.
void CopyToSocialLog(const std::string& name, const std::optional<EventData>& data) {
  engine::World* world = engine::World::current();
  if (!world) return;
  platform::SocialClient* social = world->service<platform::SocialClient>();
  if (!social) return;
  if (MyFirebase::GetRemoteConfigInt(MyFirebase::LOG_FACEBOOK, 0) <= 0) return;
  if (!social->isInitialized()) return;
  social->logAppEvent(name, std::nullopt, ToParameters(data));
}

// Everything a worker needs for one event. BaseLog fills it except for leg, which post() adds
// under the queue lock.
struct Job {
  std::string name;
  std::optional<EventData> data;
  bool sendToAdjust = false;
  AnalyticsSink sink;
  // Set when the World offered a social log: where its step goes.
  std::weak_ptr<engine::MainThreadQueue> mainQueue;
  std::shared_ptr<const KXGameLog::AttributionLeg> leg;
};

// The process's worker pool and trail store.
class Logger {
 public:
  static Logger& get() {
    static Logger logger;
    return logger;
  }

  void post(Job job) {
    {
      std::lock_guard lock(queueMutex_);
      // The leg is fixed here, so a later setLeg does not affect events already queued. The shared
      // pointer keeps the old function alive until those jobs are done.
      job.leg = leg_;
      queue_.push_back(std::move(job));
    }
    work_.notify_one();
  }

  void flush() {
    std::unique_lock lock(queueMutex_);
    // An empty queue is not enough: a job already popped may still be in process(), and busy_
    // accounts for it.
    idle_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
  }

  void setLeg(KXGameLog::AttributionLeg leg) {
    std::lock_guard lock(queueMutex_);
    // An empty function becomes a null pointer, which is what process() tests before calling the
    // leg.
    leg_ = leg ? std::make_shared<const KXGameLog::AttributionLeg>(std::move(leg)) : nullptr;
  }

  std::vector<std::string> lastEvents() {
    std::lock_guard lock(trailMutex_);
    return store_;
  }

  void clearLastEvents() {
    std::lock_guard lock(trailMutex_);
    store_.clear();
  }

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

 private:
  Logger() {
    for (int i = 0; i < KXGameLog::WORKER_THREADS; ++i) threads_.emplace_back([this] { run(); });
  }

  // At the end of the program: what is queued is still logged.
  ~Logger() {
    {
      std::lock_guard lock(queueMutex_);
      stop_ = true;
    }
    work_.notify_all();
    // Joining here, before any member is destroyed, keeps the mutexes and the queue alive while
    // the workers drain what is left.
    for (std::thread& t : threads_) t.join();
  }

  void run() {
    std::unique_lock lock(queueMutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left
      {
        // The inner scope destroys the job before the lock is taken again and before busy_ drops,
        // so flush() returns only after the job's captured data is released.
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Raised under the same lock as the pop, so flush() cannot see an empty queue and an idle
        // pool while this job is in hand.
        ++busy_;
        lock.unlock();
        process(job);
      }
      lock.lock();
      --busy_;
      if (queue_.empty() && busy_ == 0) idle_.notify_all();
    }
  }

  void process(Job& job) {
    try {
      {
        // Store, trail and property in one order (see the header).
        std::lock_guard lock(trailMutex_);
        // The two excluded names still refresh the property below; they just add nothing to the
        // store. Other names are stored before the parameters are built, so an event dropped for
        // an absent value still shows in the trail.
        if (job.name != KXGameLogCode::log_time && job.name != KXGameLogCode::asset_change) {
          store_.push_back(job.name);
          if (store_.size() > static_cast<size_t>(KXGameLog::MAX_LAST_EVENT)) store_.erase(store_.begin());
        }
        const std::string trail = KXGameLog::BuildLastEventTrail(store_);
        SimpleLog::Log("last event: " + trail);
        job.sink.SetUserProperty(KXGameLog::LAST_EVENT_PROPERTY, trail);
      }
      job.sink.LogEvent(job.name, ToParameters(job.data));
      // Runs outside both locks, so two workers may be inside the leg at the same time.
      if (job.sendToAdjust && job.leg) (*job.leg)(job.name, job.data);
    } catch (...) {
      // An exception leaving a thread function would end the process, so everything is caught here
      // and the worker goes on to the next job.
      SimpleLog::Log(KXGameLog::FAILURE_LINE);
    }
    if (job.mainQueue.expired() || HoldsAbsentValue(job.data)) return;
    // The weak pointer is locked again because the World may have gone since the check above; the
    // copy is then dropped.
    if (auto queue = job.mainQueue.lock()) {
      queue->post([name = std::move(job.name), data = std::move(job.data)] { CopyToSocialLog(name, data); });
    }
  }

  std::mutex queueMutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  int busy_ = 0;
  bool stop_ = false;
  std::shared_ptr<const KXGameLog::AttributionLeg> leg_;

  std::mutex trailMutex_;
  std::vector<std::string> store_;  // oldest first, at most MAX_LAST_EVENT

  std::vector<std::thread> threads_;  // last: started when the rest is ready
};

}  // namespace

// ------------------------------------------------------------- EventValue

std::optional<std::string> EventValue::text() const {
  // The exact overloads for monostate and string win over the generic lambda, which therefore sees
  // only the numeric types.
  return std::visit(Overloaded{
                        [](std::monostate) -> std::optional<std::string> { return std::nullopt; },
                        [](const std::string& v) -> std::optional<std::string> { return v; },
                        [](const auto& v) -> std::optional<std::string> { return ToLogText(v); },
                    },
                    value_);
}

// -------------------------------------------------------------- EventData

EventData::EventData(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  // Going through Set merges repeated keys: {a:1, b:2, a:3} becomes a:3, b:2.
  for (const Entry& e : entries) Set(e.key, e.value);
}

void EventData::Set(std::string key, EventValue value) {
  for (Entry& e : entries_) {
    if (e.key == key) {
      e.value = std::move(value);
      return;
    }
  }
  entries_.push_back(Entry{std::move(key), std::move(value)});
}

// The pointer refers into the vector, so a later Set that adds a key may invalidate it.
const EventValue* EventData::Find(std::string_view key) const {
  for (const Entry& e : entries_) {
    if (e.key == key) return &e.value;
  }
  return nullptr;
}

// -------------------------------------------------------------- KXGameLog

void KXGameLog::LogEvent(std::string_view eventName, std::optional<EventData> customData) {
  BaseLog(eventName, std::move(customData), true);
}

void KXGameLog::LogAdEvent(std::string_view eventName, std::string_view buttonName,
                           std::optional<EventData> customData) {
  EventData data;
  data.Set("button_name", buttonName);
  if (customData) {
    for (const auto& entry : *customData) {
      if (entry.key == "button_name") {
        SimpleLog::LogWarning("KXGameLog: " + std::string(eventName) + " has a button_name of its own; dropped");
        // Without this skip, Set would overwrite the buttonName stored first.
        continue;
      }
      data.Set(entry.key, entry.value);
    }
  }
  BaseLog(eventName, std::move(data), true);
}

void KXGameLog::LogAdRetry(int time) { BaseLog(KXGameLogCode::retry_ad, EventData{{"retry_time", time}}, true); }

void KXGameLog::ShowAdNetwork(std::string_view network) {
  BaseLog(KXGameLogCode::show_ad_network, EventData{{"network", network}}, true);
}

void KXGameLog::BaseLog(std::string_view eventName, std::optional<EventData> data, bool sendToAdjust) {
  Job job;
  job.name = std::string(eventName);
  job.data = std::move(data);
  job.sendToAdjust = sendToAdjust;
  job.sink = AnalyticsSink::Current();
  // With no social client the weak pointer stays empty, and process() stops after the worker
  // steps.
  if (engine::World* world = engine::World::current(); world && world->service<platform::SocialClient>()) {
    job.mainQueue = world->mainThreadQueue();
  }
  Logger::get().post(std::move(job));
}

void KXGameLog::LogUserProperty(std::string_view key, std::string_view value) {
  AnalyticsSink::Current().SetUserProperty(key, value);
}

void KXGameLog::LogRawEvent(std::string_view event_name, const std::optional<EventData>& data) {
  try {
    // The parameters are built before LogEvent is entered, so an absent value throws with nothing
    // sent.
    AnalyticsSink::Current().LogEvent(event_name, ToParameters(data));
  } catch (const std::exception&) {
    SimpleLog::Log(FAILURE_LINE);
  }
}

void KXGameLog::FirebaseLogEvent(std::string_view name, const EventData& data) { LogRawEvent(name, data); }

void KXGameLog::FirebaseLogEvent(std::string_view name, const TextEventData& data) {
  std::vector<platform::EventParameter> parameters;
  parameters.reserve(data.size());
  for (const auto& [key, text] : data) parameters.emplace_back(key, text);
  AnalyticsSink::Current().LogEvent(name, parameters);
}

std::string KXGameLog::BuildLastEventTrail(const std::vector<std::string>& names) {
  const std::vector<std::string> recent = MiscExtensions::TakeLast(names, MAX_LAST_EVENT);
  std::string trail;
  size_t trailLength = 0;
  for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
    const size_t length = CodePoints(*it);
    // Stops rather than skips, so the trail has no gaps. With draw_fail, inter_show,
    // ad_got_reward, retry_ad (oldest first) the length grows 8, 22, 33; draw_fail would need
    // 9+33+1 = 43, so the result is "inter_show|ad_got_reward|retry_ad".
    if (length + trailLength + 1 >= static_cast<size_t>(MAX_PROPERTY_LENGTH)) break;
    if (trail.empty()) {
      trail = *it;
      trailLength = length;
    } else {
      trail = *it + "|" + trail;
      trailLength += length + 1;
    }
  }
  return trail;
}

std::vector<std::string> KXGameLog::lastEvents() { return Logger::get().lastEvents(); }

void KXGameLog::ClearLastEvents() { Logger::get().clearLastEvents(); }

void KXGameLog::Flush() { Logger::get().flush(); }

void KXGameLog::SetAttributionLeg(AttributionLeg leg) { Logger::get().setLeg(std::move(leg)); }

}  // namespace ink
