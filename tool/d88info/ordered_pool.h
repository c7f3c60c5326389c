#ifndef TOOL_D88INFO_ORDERED_POOL_H
#define TOOL_D88INFO_ORDERED_POOL_H

// Runs tasks in worker threads and hands their outcomes on in the order the
// tasks were given, whatever order they end in, never more than `ahead`
// tasks ahead of the outcome to be handed on next (so that memory does not
// grow with the number of tasks). It knows nothing of what a task is: each
// worker has a context of its own (for d88info, a reader), and the caller's
// functions do the work and take the outcomes. The one place threads are
// spelled; the build without them (the page's) checks in one thread and
// never makes a pool.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

template <typename Task, typename Outcome, typename Context>
class OrderedPool {
public:
    using Work = std::function<Outcome(Context&, Task&)>;
    // Takes each outcome in its turn, in the thread that adds the tasks;
    // false ends the run (no task after it is handed on).
    using Take = std::function<bool(Outcome&)>;

    // As many workers as the system gives, one for each context: under a
    // limit on memory or threads there may be fewer, or none.
    OrderedPool(const std::vector<Context*>& contexts, Work work, Take take, long ahead)
        : work_(std::move(work)), take_(std::move(take)), ahead_(ahead) {
        try {
            for (Context* context : contexts) workers_.emplace_back([this, context] { run(*context); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    ~OrderedPool() { finish(); }
    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    bool working() const { return !workers_.empty(); }

    // Adds a task, first handing on what is ready and waiting while the
    // pool is `ahead` tasks ahead; false where the run has ended.
    bool add(Task&& task) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            takeReady();
            if (next_ - taken_ < ahead_ || stopped_) break;
            outcomeReady_.wait(lock);
        }
        if (stopped_) return false;
        tasks_.push_back({next_++, std::move(task)});
        taskReady_.notify_one();
        return true;
    }

    // Hands on every outcome in its turn, then ends the workers.
    void finish() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (workers_.empty()) return;
        while (taken_ < next_ && !stopped_) {
            takeReady();
            if (taken_ < next_ && !stopped_) outcomeReady_.wait(lock);
        }
        ending_ = true;
        tasks_.clear();
        taskReady_.notify_all();
        lock.unlock();
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
    }

    // A task's work ran out of memory: the outcomes before it were handed
    // on, and the run ended there.
    bool outOfMemory() const { return outOfMemory_; }

private:
    void run(Context& context) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            taskReady_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            std::pair<long, Task> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            try {
                Outcome outcome = work_(context, task.second);
                lock.lock();
                done_.emplace(task.first, std::move(outcome));
            } catch (const std::bad_alloc&) {
                lock.lock();
                outOfMemory_ = true;
                stopped_ = true;
            }
            outcomeReady_.notify_all();
        }
    }

    // Hands on the outcomes that are next in turn (the lock is held).
    void takeReady() {
        for (auto at = done_.find(taken_); at != done_.end(); at = done_.find(taken_)) {
            const bool goOn = take_(at->second);
            done_.erase(at);
            ++taken_;
            if (!goOn) stopped_ = true;
        }
    }

    Work work_;
    Take take_;
    const long ahead_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable taskReady_, outcomeReady_;
    std::deque<std::pair<long, Task>> tasks_;
    std::map<long, Outcome> done_;
    long next_ = 0, taken_ = 0;
    bool ending_ = false, stopped_ = false, outOfMemory_ = false;
};

#endif
