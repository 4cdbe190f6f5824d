// Model::evaluate_many: many states of one model, on the calling thread or a few threads.
// Each state is evaluated exactly as a single call would be and its results land in its own
// rows, so the batch is bit for bit the single calls whatever the threads and their order.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <limits>
#include <new>

#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "corvane/model.hpp"

namespace corvane {

std::size_t Batch::first_failure() const {
  for (std::size_t k = 0; k < status.size(); ++k)
    if (status[k] != 0) return k;
  return count;
}

namespace {

// The number of threads for count states: threads 0 means one per hardware core.
std::size_t workers_for(int threads, std::size_t count) {
  std::size_t k = threads == 0 ? std::thread::hardware_concurrency()
                               : static_cast<std::size_t>(threads);
  if (k == 0) k = 1;
  return std::max<std::size_t>(1, std::min(k, count));
}

// The batches' helper threads, one set for the process. They live as long as the process,
// so that each keeps its host contexts (the model configurations laid out in them) from one
// batch to the next; a batch costs no thread start and no layout once they exist. Several
// batches may run at once: each caller works on its own batch too, so it never waits for a
// helper that is busy with another.
class Pool {
 public:
  static Pool& get() {
    // Never destroyed: the helpers wait on it until the process ends.
    static Pool* const pool = [] {
      auto* p = new Pool;
      // A child of fork() has none of the helpers: it starts its own when it needs them.
      pthread_atfork(nullptr, nullptr, [] { get().forget_helpers(); });
      return p;
    }();
    return *pool;
  }

  // Runs work() on the calling thread and on up to `helpers` helper threads at once, and
  // returns when every run that started has returned.
  void run(std::size_t helpers, const std::function<void()>& work) {
    auto job = std::make_shared<Job>();
    job->work = &work;
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      while (threads_ < helpers) {
        try {
          std::thread(&Pool::serve, this).detach();
        } catch (const std::system_error&) {
          break;  // fewer helpers: the ones there and this thread do the work
        }
        ++threads_;
      }
      helpers = std::min(helpers, threads_);
      job->pending = helpers;
      for (std::size_t k = 0; k < helpers; ++k) queue_.push_back(job);
    }
    wake_.notify_all();
    work();
    std::unique_lock<std::mutex> hold(mutex_);
    // Runs not started yet are not needed any more: this thread has done the work.
    const auto before = queue_.size();
    std::erase(queue_, job);
    job->pending -= before - queue_.size();
    done_.wait(hold, [&] { return job->pending == 0; });
  }

 private:
  struct Job {
    const std::function<void()>* work = nullptr;
    std::size_t pending = 0;  // runs queued or running (guarded by mutex_)
  };

  // In a child of fork(): only the forking thread lives on, and the lock may have been held
  // by a thread that is gone; the batches of the parent's other threads are not the child's.
  void forget_helpers() {
    new (&mutex_) std::mutex;
    new (&wake_) std::condition_variable;
    new (&done_) std::condition_variable;
    new (&queue_) std::deque<std::shared_ptr<Job>>;  // the old one's entries are left
    threads_ = 0;
  }

  void serve() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [&] { return !queue_.empty(); });
      const std::shared_ptr<Job> job = queue_.front();
      queue_.pop_front();
      hold.unlock();
      (*job->work)();
      hold.lock();
      if (--job->pending == 0) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::size_t threads_ = 0;
};

}  // namespace

Batch Model::evaluate_many(std::span<const double> T, std::span<const double> x,
                           const Request& request, int threads) const {
  const std::size_t n = size();
  const std::size_t m = T.size();
  if (threads < 0)
    throw ModelError("threads must be 0 (one per core) or positive (got " +
                         std::to_string(threads) + ")",
                     "threads");
  if (n == 0 || x.size() / n != m || x.size() % n != 0)
    throw ModelError("x has " + std::to_string(x.size()) + " values for " + std::to_string(m) +
                         " states of " + std::to_string(n) + " components",
                     "x");
  Request req = request;
  req.pairs = false;  // a batch returns no infinite-dilution matrices

  const double nan = std::numeric_limits<double>::quiet_NaN();
  Batch b;
  b.count = m;
  b.n = n;
  if (req.gamma) b.ln_gamma.assign(m * n, nan);
  if (req.derivative) b.dln_gamma_dT.assign(m * n, nan);
  if (req.dn) b.dln_gamma_dn.assign(m * n * n, nan);
  b.status.assign(m, 0);
  b.error.assign(m, std::string());

  // One state into its rows; failures are the state's own.
  const auto one = [&](std::size_t k, Result& r) {
    try {
      evaluate(T[k], x.subspan(k * n, n), r, req);
      const auto put = [&](const std::vector<double>& from, std::vector<double>& to,
                           std::size_t width) {
        if (to.empty() || from.empty()) return;  // not asked for, or not given (NaN stays)
        std::copy(from.begin(), from.end(), to.begin() + static_cast<std::ptrdiff_t>(k * width));
      };
      put(r.ln_gamma, b.ln_gamma, n);
      put(r.dln_gamma_dT, b.dln_gamma_dT, n);
      put(r.dln_gamma_dn, b.dln_gamma_dn, n * n);
    } catch (const ModelError& e) {
      b.status[k] = 1 + static_cast<int>(e.kind());
      b.error[k] = e.what();
    } catch (const std::bad_alloc&) {
      b.status[k] = 1;
      b.error[k] = "out of memory";
    } catch (const std::exception& e) {
      b.status[k] = 1;
      b.error[k] = e.what();
    }
  };

  const std::size_t workers = workers_for(threads, m);
  if (workers <= 1) {
    Result r;
    for (std::size_t k = 0; k < m; ++k) one(k, r);
    return b;
  }
  // States are handed out in chunks from one counter; each run keeps one Result.
  const std::size_t chunk = std::max<std::size_t>(1, m / (workers * 16));
  std::atomic<std::size_t> next{0};
  const std::function<void()> work = [&] {
    Result r;
    for (;;) {
      const std::size_t first = next.fetch_add(chunk, std::memory_order_relaxed);
      if (first >= m) return;
      const std::size_t last = std::min(m, first + chunk);
      for (std::size_t k = first; k < last; ++k) one(k, r);
    }
  };
  Pool::get().run(workers - 1, work);
  return b;
}

}  // namespace corvane
