// A PostgreSQL of its own for tests and benchmarks: Debian's initdb and pg_ctl make a cluster in
// a temporary folder that answers only on a unix socket there, and stop and remove it at the
// end. Under root the cluster runs as the postgres user, as PostgreSQL insists.
#pragma once

#include <filesystem>
#include <string>

class PostgresCluster {
  public:
    PostgresCluster();  // started, or not (see problem())
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool running() const { return running_; }
    const std::string& problem() const { return problem_; }
    // A new empty database on the cluster: its postgresql:// address.
    std::string NewDatabase();

  private:
    std::string Address(const std::string& database) const;
    bool Run(const std::string& command);

    std::filesystem::path folder_;
    std::filesystem::path bin_;
    std::string asUser_;  // the command prefix that runs as postgres, under root
    bool running_ = false;
    std::string problem_;
    int databases_ = 0;
};
