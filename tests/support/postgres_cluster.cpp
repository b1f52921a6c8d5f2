#include "support/postgres_cluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

constexpr int kPort = 5439;  // only names the socket file in the cluster's own folder

fs::path PostgresBin() {
    std::error_code error;
    fs::path newest;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        if (fs::exists(entry.path() / "bin/initdb") && entry.path() > newest) newest = entry.path();
    }
    return newest.empty() ? newest : newest / "bin";
}

}  // namespace

PostgresCluster::PostgresCluster() {
    bin_ = PostgresBin();
    if (bin_.empty()) {
        problem_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)";
        return;
    }
    char pattern[] = "/tmp/pokotan-postgres-XXXXXX";
    folder_ = mkdtemp(pattern);
    if (geteuid() == 0) {
        const passwd* postgres = getpwnam("postgres");
        if (!postgres) {
            problem_ = "there is no postgres user to run PostgreSQL as";
            return;
        }
        if (chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            problem_ = "cannot give the cluster's folder to postgres";
            return;
        }
        asUser_ = "runuser -u postgres -- ";
    }
    const std::string data = (folder_ / "data").string();
    if (!Run(asUser_ + (bin_ / "initdb").string() + " -D " + data +
             " -A trust -U postgres --no-sync -E UTF8 --locale=C.UTF-8 >/dev/null")) {
        problem_ = "initdb failed";
        return;
    }
    running_ = Run(asUser_ + (bin_ / "pg_ctl").string() + " -D " + data + " -l " +
                   (folder_ / "log").string() + " -w -o \"-k " + folder_.string() +
                   " -c listen_addresses='' -p " + std::to_string(kPort) +
                   " -c fsync=off -c synchronous_commit=off -c max_connections=300\" start"
                   " >/dev/null");
    if (!running_) problem_ = "the cluster did not start (see " + (folder_ / "log").string() + ")";
}

PostgresCluster::~PostgresCluster() {
    if (running_) {
        Run(asUser_ + (bin_ / "pg_ctl").string() + " -D " + (folder_ / "data").string() +
            " -m immediate stop >/dev/null");
    }
    std::error_code error;
    if (!folder_.empty() && running_) fs::remove_all(folder_, error);
}

// From / : the postgres user may not enter the folder the caller is in.
bool PostgresCluster::Run(const std::string& command) {
    return std::system(("cd / && " + command).c_str()) == 0;
}

std::string PostgresCluster::Address(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + folder_.string() +
           "&port=" + std::to_string(kPort) + "&user=postgres";
}

std::string PostgresCluster::NewDatabase() {
    const std::string name = "boards" + std::to_string(++databases_);
    PGconn* connection = PQconnectdb(Address("postgres").c_str());
    PQclear(PQexec(connection, ("CREATE DATABASE " + name).c_str()));
    PQfinish(connection);
    return Address(name);
}
