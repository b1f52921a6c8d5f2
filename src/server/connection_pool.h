// The idle connections of a database, shared by the server's threads: a thread takes one (or a
// new one when none is idle) for a transaction and gives it back after.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

template <class Connection>
class ConnectionPool {
  public:
    explicit ConnectionPool(std::function<Connection()> open) : open_(std::move(open)) {}

    Connection Take() {
        {
            const std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                Connection connection = std::move(idle_.back());
                idle_.pop_back();
                return connection;
            }
        }
        return open_();
    }

    void Give(Connection connection) {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }

    std::vector<Connection>& idle() { return idle_; }  // for closing them all at the end

  private:
    std::function<Connection()> open_;
    std::mutex mutex_;
    std::vector<Connection> idle_;
};
