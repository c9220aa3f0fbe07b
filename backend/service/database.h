#pragma once
// The backend's SQLite database: WAL journal, synchronous=FULL (a commit is on disk before the request is
// answered), bound parameters only. Writers are serialised in-process so they never wait on SQLite's busy
// handler; readers run beside them on their own connections. Writes that arrive while one is committing are
// committed together (group commit): each runs in a savepoint of its own inside one transaction, so a
// failing one takes back only its own changes, and every one returns only after the commit is on disk.
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A prepared statement in use. Binds are 1-based; the statement is reset when this goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse);
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, std::nullptr_t);
    Statement& Bind(int index, const std::optional<std::string>& text);
    template <std::integral T>
    Statement& Bind(int index, T value) {
        return BindInt64(index, static_cast<int64_t>(value));
    }

    // True while a row is ready; false when done. Throws StorageError on failure.
    bool Step();
    // Steps to the end (statements without rows).
    void Run();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    Statement& BindInt64(int index, int64_t value);

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    bool* inUse_;  // the cache slot's flag; null for a one-off statement that is finalised here
};

class Connection {
public:
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Prepares (cached per connection) and binds the arguments to ?1, ?2, ...
    template <typename... Args>
    Statement Query(std::string_view sql, const Args&... args) {
        Statement statement = Prepare(sql);
        int index = 0;
        (statement.Bind(++index, args), ...);
        return statement;
    }
    template <typename... Args>
    void Run(std::string_view sql, const Args&... args) {
        Query(sql, args...).Run();
    }
    // Fixed SQL without parameters (schema, pragmas, transaction control).
    void Execute(const char* sql);
    int64_t Changes() const;

private:
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    Statement Prepare(std::string_view sql);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, CachedStatement> cache_;
};

class Database {
public:
    static constexpr int64_t kSchemaVersion = 5;

    // Opens or creates the database and its schema. Throws StorageError with a clear message when the file
    // cannot be opened or holds a newer schema than this program knows.
    explicit Database(std::string path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs `work` in a transaction: committed when it returns, rolled back when it throws (the exception
    // goes on to the caller). A write may share its transaction with other writes (see above); what it wrote
    // is on disk when Write returns.
    void Read(const std::function<void(Connection&)>& work);
    void Write(const std::function<void(Connection&)>& work);

private:
    struct PendingWrite {
        const std::function<void(Connection&)>* work;
        std::exception_ptr error;
        bool done = false;
    };
    std::unique_ptr<Connection> Acquire();
    void Release(std::unique_ptr<Connection> connection);
    void Run(const char* begin, const std::function<void(Connection&)>& work);
    void CommitTogether(const std::vector<PendingWrite*>& batch);

    std::string path_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex writesMutex_;
    std::condition_variable writesDone_;
    std::vector<PendingWrite*> waitingWrites_;
    bool committing_ = false;
};

// Creates the tables of a new database, or checks the schema version of an existing one.
void PrepareSchema(Connection& connection);

}  // namespace backend
