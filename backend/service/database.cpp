/*
 * Wraps SQLite in pooled connections, cached statements and two kinds of transaction. A read takes
 * a connection from the pool, or opens one, and returns it when its transaction ends. Writes queue
 * up, and one of the waiting callers commits the whole queue on a single connection while the
 * others sleep. Statements borrowed from a connection's cache point back into it, so they must be
 * gone before that connection is destroyed. SQLite failures surface as StorageError, and the
 * schema is prepared before the first connection enters the pool.
 */
#include "backend/service/database.h"

#include <sqlite3.h>

#include <utility>

namespace backend {
namespace {

// The text comes from the connection's latest error, so this has to run before another SQLite call
// on the same connection replaces it.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw StorageError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse) : db_(db), stmt_(stmt), inUse_(inUse) {}

// Emptying the source leaves its destructor nothing to do; otherwise both objects would reset or
// finalise the same statement.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      inUse_(std::exchange(other.inUse_, nullptr)) {}

Statement::~Statement() {
    if (!stmt_) return;
    if (inUse_) {
        sqlite3_reset(stmt_);
        // A reset keeps the bound values, so they are cleared separately; otherwise the next user
        // of the cached statement could run with an old value in a parameter it did not bind.
        sqlite3_clear_bindings(stmt_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone by the time
    // the statement is stepped.
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        Fail(db_, "binding a text parameter");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail(db_, "binding a null parameter");
    return *this;
}

// No value binds SQL NULL, while a present but empty string binds empty text.
Statement& Statement::Bind(int index, const std::optional<std::string>& text) {
    return text ? Bind(index, std::string_view(*text)) : Bind(index, nullptr);
}

Statement& Statement::BindInt64(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail(db_, "binding an integer parameter");
    return *this;
}

bool Statement::Step() {
    const int result = sqlite3_step(stmt_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    Fail(db_, std::string("running \"") + sqlite3_sql(stmt_) + "\"");
}

void Statement::Run() {
    while (Step()) {
    }
}

int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const {
    // The text is fetched before its length because sqlite3_column_text may convert the value and
    // change its byte count. SQL NULL comes back as an empty string, so a caller that must tell
    // them apart asks IsNull.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Connection::Connection(const std::string& path) {
    // NOMUTEX drops SQLite's own lock on the connection, so only one thread at a time may use it.
    // The pool keeps to this by handing each connection to a single caller.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that has to be closed, and the message belongs to
        // that handle, so it is copied first.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StorageError("cannot open the database \"" + path + "\": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    Execute("PRAGMA journal_mode=WAL");
    // FULL syncs the write-ahead log on every commit, so an answered request survives a crash of the machine,
    // not only of the process.
    Execute("PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection and ignores the change inside a transaction, so it
    // is made here, before any BEGIN.
    Execute("PRAGMA foreign_keys=ON");
}

Connection::~Connection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalised
    // ones.
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    sqlite3_close(db_);
}

// The returned Statement holds a pointer to the slot's inUse flag. That pointer survives later
// insertions because unordered_map does not move its elements when it grows.
Statement Connection::Prepare(std::string_view sql) {
    auto [slot, added] = cache_.try_emplace(std::string(sql));
    CachedStatement& cached = slot->second;
    if (added) {
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &cached.stmt, nullptr) != SQLITE_OK) {
            // Without this the next request for the same SQL would find a slot holding a null
            // statement and treat it as prepared.
            cache_.erase(slot);
            Fail(db_, "preparing \"" + std::string(sql) + "\"");
        }
    }
    if (cached.inUse) {
        // The same query is still being stepped further up: give this use a statement of its own.
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            Fail(db_, "preparing \"" + std::string(sql) + "\"");
        }
        return Statement(db_, stmt, nullptr);
    }
    cached.inUse = true;
    return Statement(db_, cached.stmt, &cached.inUse);
}

void Connection::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw StorageError(std::string("running \"") + sql + "\": " + text);
    }
}

// Counts the rows of the latest completed INSERT, UPDATE or DELETE on this connection, so read it
// before running another one.
int64_t Connection::Changes() const {
    return sqlite3_changes64(db_);
}

Database::Database(std::string path) : path_(std::move(path)) {
    auto connection = std::make_unique<Connection>(path_);
    // Takes the write lock before the schema is looked at, so two processes opening the same new
    // file prepare it one after the other.
    connection->Execute("BEGIN IMMEDIATE");
    try {
        PrepareSchema(*connection);
        connection->Execute("COMMIT");
    } catch (...) {
        connection->Execute("ROLLBACK");
        throw;
    }
    Release(std::move(connection));
}

Database::~Database() = default;

std::unique_ptr<Connection> Database::Acquire() {
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    // Opened outside the pool lock, so a slow open does not hold up other callers. The pool has no
    // upper limit: it grows to the most connections in use at once.
    return std::make_unique<Connection>(path_);
}

void Database::Release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(connection));
}

void Database::Run(const char* begin, const std::function<void(Connection&)>& work) {
    auto connection = Acquire();
    connection->Execute(begin);
    try {
        work(*connection);
        connection->Execute("COMMIT");
    } catch (...) {
        try {
            connection->Execute("ROLLBACK");
        } catch (const StorageError&) {
            // SQLite already rolled back (a failed COMMIT can do that); the connection stays usable.
        }
        Release(std::move(connection));
        throw;
    }
    Release(std::move(connection));
}

void Database::Read(const std::function<void(Connection&)>& work) {
    // A plain BEGIN takes no write lock. With the WAL journal the snapshot is fixed at the first
    // read, so all queries in the work see the same state.
    Run("BEGIN", work);
}

void Database::Write(const std::function<void(Connection&)>& work) {
    // The queue holds a pointer to this stack object, so the function must not return before the
    // batch containing it is finished.
    PendingWrite mine{&work, nullptr, false};
    std::unique_lock lock(writesMutex_);
    waitingWrites_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            writesDone_.wait(lock);
            continue;
        }
        // Nobody is committing: this caller commits everything waiting, its own write among it.
        committing_ = true;
        // For example, B and C queue while A commits. When A finishes, one of them wakes first,
        // takes both writes and commits them; the other then finds its done flag set and leaves
        // without committing.
        std::vector<PendingWrite*> batch;
        batch.swap(waitingWrites_);
        // Unlocked during the commit so that new writes can queue for the next batch; committing_
        // keeps a second caller from starting one meanwhile.
        lock.unlock();
        CommitTogether(batch);
        lock.lock();
        committing_ = false;
        for (PendingWrite* write : batch) write->done = true;
        // Wakes all waiters, since some have their result and one of the rest must commit the next
        // batch.
        writesDone_.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
}

void Database::CommitTogether(const std::vector<PendingWrite*>& batch) {
    auto connection = Acquire();
    try {
        connection->Execute("BEGIN IMMEDIATE");
        for (PendingWrite* write : batch) {
            connection->Execute("SAVEPOINT request");
            try {
                (*write->work)(*connection);
            } catch (...) {
                write->error = std::current_exception();
                // Undoes this write's changes but leaves the savepoint open, so the RELEASE below
                // is needed after a failure as well as after a success.
                connection->Execute("ROLLBACK TO request");
            }
            connection->Execute("RELEASE request");
        }
        connection->Execute("COMMIT");
    } catch (...) {
        // The transaction itself failed (a commit that could not reach the disk, a broken savepoint): nothing
        // of the batch was kept, and every write in it hears so.
        try {
            connection->Execute("ROLLBACK");
        } catch (const StorageError&) {
            // Already rolled back by SQLite.
        }
        for (PendingWrite* write : batch) {
            // A write that already failed by itself keeps its own exception; the others receive
            // the one that ended the transaction.
            if (!write->error) write->error = std::current_exception();
        }
    }
    Release(std::move(connection));
}

}  // namespace backend
