// Sandbox store: sessions per initialisation, the confirmation step and the purchase ledger.
#include "platform/services/sandbox_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/side_files.h"

namespace hp {

// Simulates an in-app store inside the process, with a SQLite ledger of unfinished purchases.
// Calls from the game mostly queue work that Tick carries out: Initiate parks one purchase in
// confirming, Resolve settles it, records it in the ledger and hands it to Deliver, and an answer
// of Complete puts its id on the completing list. StrikeCompleted removes the row once the game
// reports its data as saved. A row still there at a later initialisation is delivered again under
// the same transaction id, so the order record, deliver, save, strike must hold.
const char* InitializationFailureReasonName(InitializationFailureReason reason) {
  switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable:
      return "purchasing unavailable";
    case InitializationFailureReason::NoProductsAvailable:
      return "no products available";
  }
  return "unknown";
}

const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "purchasing unavailable";
    case PurchaseFailureReason::ProductUnavailable:
      return "product unavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "another purchase is pending";
    case PurchaseFailureReason::UserCancelled:
      return "user cancelled";
    case PurchaseFailureReason::Unknown:
      return "unknown";
  }
  return "unknown";
}

const char* PurchaseStageName(PurchaseStage stage) {
  switch (stage) {
    case PurchaseStage::Initiated:
      return "initiated";
    case PurchaseStage::Processed:
      return "processed";
    case PurchaseStage::Completed:
      return "completed";
    case PurchaseStage::Failed:
      return "failed";
  }
  return "failed";
}

// Reads the file as a whole or not at all: a missing or malformed catalogue gives an empty list,
// with which no initialisation can succeed.
std::vector<StoreCatalogueEntry> LoadStoreCatalogue(const std::filesystem::path& file) {
  std::vector<StoreCatalogueEntry> catalogue;
  std::ifstream in(file);
  if (!in) {
    Log::Warning("Store: no catalogue at " + file.string() + "; the sandbox store sells nothing");
    return catalogue;
  }
  try {
    const auto json = nlohmann::json::parse(in);
    for (const auto& p : json.at("products"))
      catalogue.push_back({p.at("id").get<std::string>(), p.value("title", ""), p.value("price", "")});
  } catch (const std::exception& e) {
    Log::Error("Store: " + file.string() + ": " + e.what() + "; the sandbox store sells nothing");
    // Drops entries read before the error: if the third product lacks an id, the first two go as
    // well.
    catalogue.clear();
  }
  return catalogue;
}

namespace {

// The ledger: one row per purchase the store has not been told is complete. A row is written
// before the purchase is delivered and struck once the game's credit is saved.
class SandboxLedger {
 public:
  ~SandboxLedger() {
    if (db_) sqlite3_close(db_);
  }

  // On false, Fail has logged the reason and left db_ null, so the ledger must not be used; Core
  // then drops the object.
  bool Open(const std::filesystem::path& file, std::optional<std::uint64_t> seed) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (std::string link; DatabaseHasSymlink(file, &link)) return Fail(link + " is a symbolic link");
    // SQLite could apply a leftover journal to a new database of the same name, so stray side
    // files are moved away before the file is created.
    if (DatabaseSideFilesOrphaned(file)) {
      std::string moveError;
      const std::filesystem::path moved = MoveDatabaseAside(file, &moveError);
      if (moved.empty()) return Fail(moveError);
      Log::Warning("Store: side files of " + file.string() + " lay without it; moved them beside " + moved.string());
    }
    std::string why;
    int rc = OpenFile(file, seed, &why);
    if (rc == SQLITE_OK) return true;
    // The low byte of an extended result code is its primary code: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xff is 11, SQLITE_CORRUPT. Other failures, such as a locked file or missing
    // rights, say nothing about damage, so the ledger stays in place and purchasing is off for
    // this run.
    if ((rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB) return Fail(why);

    // A damaged ledger must not switch purchasing off for good: it goes aside like a damaged
    // preference store and a fresh one starts. What it still shows of its unfinished
    // purchases is logged, since they cannot be delivered again from here.
    LogUnfinishedOf(file);
    std::string moveError;
    const std::filesystem::path moved = MoveDatabaseAside(file, &moveError);
    if (moved.empty()) return Fail(why + "; moving it aside failed: " + moveError);
    Log::Warning("Store: the purchase ledger " + file.string() + " is unusable (" + why + "); moved it to " +
                 moved.string() + " and started a fresh one");
    // The path is free now, so this creates a new ledger with its own store id. There is one
    // retry; a second failure is final for the run.
    rc = OpenFile(file, seed, &why);
    if (rc == SQLITE_OK) return true;
    return Fail(why);
  }

  // The new purchase's transaction id, or "" when it could not be recorded.
  std::string Record(const std::string& productId) {
    sqlite3_stmt* stmt = nullptr;
    std::string id;
    // AUTOINCREMENT does not reuse the number of a deleted row, so a struck purchase's id cannot
    // come back within one ledger.
    if (sqlite3_prepare_v2(db_, "INSERT INTO purchases(product_id) VALUES(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, productId.c_str(), -1, SQLITE_TRANSIENT);
      // SQLITE_DONE means the insert has been committed, and seq is the rowid. Store id 1a2b3c4d
      // and row 5 give 1a2b3c4d-5.
      if (sqlite3_step(stmt) == SQLITE_DONE) id = TransactionId(sqlite3_last_insert_rowid(db_));
    }
    sqlite3_finalize(stmt);
    if (id.empty()) Log::Error(std::string("Store: recording a purchase failed: ") + sqlite3_errmsg(db_));
    return id;
  }

  [[nodiscard]] bool Strike(const std::string& transactionId) {
    const std::string prefix = storeId_ + "-";
    if (transactionId.rfind(prefix, 0) != 0) return true;  // not one of ours: nothing to strike
    sqlite3_stmt* stmt = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db_, "DELETE FROM purchases WHERE seq = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(stmt, 1, std::atoll(transactionId.c_str() + prefix.size()));
      // A delete that matches no row also ends in SQLITE_DONE, so striking an id twice counts as
      // success; false means the statement failed, and StrikeCompleted keeps the id for another
      // try.
      ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    return ok;
  }

  struct Row {
    std::string transactionId;
    std::string productId;
  };
  std::vector<Row> Unfinished() {
    // Rows come in the order of purchase and are copied out, so callers may deliver, record or
    // strike while walking the list. If the query cannot be prepared the list is empty.
    std::vector<Row> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT seq, product_id FROM purchases ORDER BY seq", -1, &stmt, nullptr) == SQLITE_OK)
      while (sqlite3_step(stmt) == SQLITE_ROW)
        if (const unsigned char* product = sqlite3_column_text(stmt, 1))
          rows.push_back({TransactionId(sqlite3_column_int64(stmt, 0)), reinterpret_cast<const char*>(product)});
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  std::string TransactionId(sqlite3_int64 seq) const { return storeId_ + "-" + std::to_string(seq); }

  // Opens and checks the file, creating the tables and the store id in a new one.
  int OpenFile(const std::filesystem::path& file, std::optional<std::uint64_t> seed, std::string* why) {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    // The message is built before this runs, because sqlite3_errmsg must be read while the handle
    // is open. An OK code is replaced by SQLITE_ERROR so that a failure is not returned as
    // success.
    auto failed = [&](int code, const std::string& text) {
      *why = text;
      if (db_) sqlite3_close(db_);
      db_ = nullptr;
      return code == SQLITE_OK ? SQLITE_ERROR : code;
    };
    if (rc != SQLITE_OK)
      return failed(rc, "cannot open " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    sqlite3_busy_timeout(db_, 100);
    std::string check;
    rc = QuickCheck(&check);
    if (rc != SQLITE_OK) return failed(rc, file.string() + ": " + sqlite3_errmsg(db_));
    // The check can run to its end and still report damage; mapping that to SQLITE_CORRUPT sends
    // Open down the path that moves the file aside.
    if (check != "ok") return failed(SQLITE_CORRUPT, file.string() + ": integrity check failed: " + check);
    // Every write must be on disk before the purchase it records goes any further.
    if (!Exec("PRAGMA synchronous=FULL") ||
        !Exec(
            "CREATE TABLE IF NOT EXISTS purchases(seq INTEGER PRIMARY KEY AUTOINCREMENT, product_id TEXT NOT NULL)") ||
        !Exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"))
      return failed(sqlite3_extended_errcode(db_), file.string() + ": " + sqlite3_errmsg(db_));
    storeId_ = MetaValue("store_id");
    if (storeId_.empty()) {
      // Sequence numbers start again at 1 in a new ledger, so the store id must differ from
      // every earlier ledger's here, or a new purchase would carry an id the game has already
      // credited and be taken for a redelivery. With a seed (runs that repeat to the bit) the
      // id also counts the ledgers moved aside in this folder; without one it is random.
      std::uint64_t bits = seed ? *seed : (std::uint64_t{std::random_device{}()} << 32 | std::random_device{}());
      // The count takes part in the mix because a seed alone would repeat the store id: with no
      // ledger moved aside the factor is 1, after the first it is 2, and the generator starts from
      // another value.
      std::mt19937_64 mix(bits ^ (0x9E3779B97F4A7C15ull * (LedgersMovedAside(file) + 1)));
      // Sixteen hex digits, zero-padded, and the terminator; the store id keeps the first eight.
      char text[17];
      std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mix()));
      storeId_ = std::string(text, 8);
      // An id that cannot be stored makes the open fail. Otherwise the next run could draw another
      // one, and the same rows would be redelivered under new transaction ids and credited twice.
      if (!SetMeta("store_id", storeId_))
        return failed(sqlite3_extended_errcode(db_), file.string() + ": " + sqlite3_errmsg(db_));
    }
    return SQLITE_OK;
  }

  int QuickCheck(std::string* result) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *result = text ? reinterpret_cast<const char*>(text) : "";
      while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  static std::uint64_t LedgersMovedAside(const std::filesystem::path& file) {
    std::uint64_t n = 0;
    std::error_code ec;
    const std::string prefix = file.filename().string() + ".corrupt-";
    for (const auto& e :
         std::filesystem::directory_iterator(file.parent_path().empty() ? "." : file.parent_path(), ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      bool side = false;
      for (const char* suffix : kDatabaseSideSuffixes)
        side |= name.size() > std::string(suffix).size() &&
                name.compare(name.size() - std::string(suffix).size(), std::string::npos, suffix) == 0;
      if (!side) ++n;
    }
    return n;
  }

  // Best effort, read-only: a damaged file may still show some of its rows.
  static void LogUnfinishedOf(const std::filesystem::path& file) {
    // Uses a connection of its own, since OpenFile has closed db_ by now. It must run before the
    // file is moved.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT seq, product_id FROM purchases ORDER BY seq", -1, &stmt, nullptr) ==
          SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
          const unsigned char* product = sqlite3_column_text(stmt, 1);
          Log::Error("Store: the damaged ledger held unfinished purchase " +
                     std::to_string(sqlite3_column_int64(stmt, 0)) + " of \"" +
                     (product ? reinterpret_cast<const char*>(product) : "?") + "\"; it is not delivered again");
        }
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
  }
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool Fail(const std::string& why) {
    Log::Error("Store: the purchase ledger is not available (" + why + "); purchasing is off for this run");
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  std::string MetaValue(const char* key) {
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(stmt, 0)) value = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    return value;
  }
  bool SetMeta(const char* key, const std::string& value) {
    sqlite3_stmt* stmt = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
      sqlite3_bind_text(stmt, 2, value.c_str(), -1, SQLITE_TRANSIENT);
      ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    return ok;
  }

  sqlite3* db_ = nullptr;
  std::string storeId_;
};

class SandboxSession;

}  // namespace

struct SandboxStore::Core : std::enable_shared_from_this<SandboxStore::Core> {
  Core(std::filesystem::path file, std::vector<StoreCatalogueEntry> c, const NetworkMonitor& n,
       std::function<bool()> saved)
      : ledgerFile(std::move(file)), catalogue(std::move(c)), network(n), gameSaved(std::move(saved)) {}

  std::filesystem::path ledgerFile;
  std::vector<StoreCatalogueEntry> catalogue;
  const NetworkMonitor& network;
  std::function<bool()> gameSaved;
  // Matters only when the ledger is first opened and has no store id yet, so it has to be set
  // before the first use of Ledger.
  std::optional<std::uint64_t> seed;
  StoreConfirmPolicy policy = StoreConfirmPolicy::Approve;
  std::vector<std::function<void(const PurchaseActivity&)>> listeners;

  std::unique_ptr<SandboxLedger> ledger;
  // Set before the attempt, whatever comes of it: a ledger that failed to open is not tried again
  // in this run.
  bool ledgerTried = false;

  struct PendingInit {
    std::shared_ptr<StoreListener> listener;
    ProductConfiguration configuration;
  };
  std::deque<PendingInit> inits;
  std::vector<std::shared_ptr<StoreListener>> keptListeners;  // for the life of the store
  std::deque<std::function<void()>> callbacks;                // failures to tell at the next tick

  // The one purchase between InitiatePurchase and the answer to its confirmation.
  struct Confirming {
    std::weak_ptr<SandboxSession> session;
    Product product;
    PendingConfirmation shown;
    std::optional<bool> answer;
  };
  // One slot for all sessions: a second purchase is refused with ExistingPurchasePending until
  // this one is settled.
  std::optional<Confirming> confirming;

  // Purchases delivered and answered, still in the ledger until the game's data is saved.
  std::vector<std::string> completing;

  void Tell(const std::string& productId, PurchaseStage stage, const std::string& transactionId,
            const std::string& reason = {}) {
    PurchaseActivity activity{productId, stage, transactionId, reason};
    auto copy = listeners;
    for (auto& l : copy) l(activity);
  }

  SandboxLedger* Ledger() {
    if (!ledgerTried) {
      ledgerTried = true;
      auto opened = std::make_unique<SandboxLedger>();
      if (opened->Open(ledgerFile, seed)) ledger = std::move(opened);
    }
    return ledger.get();
  }

  const StoreCatalogueEntry* Known(const std::string& id) const {
    for (auto& e : catalogue)
      if (e.id == id) return &e;
    return nullptr;
  }

  bool Completing(const std::string& transactionId) const {
    return std::find(completing.begin(), completing.end(), transactionId) != completing.end();
  }

  void Initiate(const std::shared_ptr<SandboxSession>& session, const Product& product);
  void Deliver(const std::shared_ptr<SandboxSession>& session, const Product& product,
               const std::string& transactionId);
  void Complete(const std::string& productId, const std::string& transactionId);
  void RunInit(PendingInit init);
  void Resolve();
  void StrikeCompleted();
  void Tick();
};

namespace {

// RunInit fills the list before the game sees the session and it stays unchanged after that, which
// keeps the pointers from WithId valid for the session's life.
class SandboxProducts final : public ProductCollection {
 public:
  const Product* WithId(const std::string& id) const override {
    for (auto& p : products)
      if (p.definition.id == id) return &p;
    return nullptr;
  }
  const std::vector<Product>& all() const override { return products; }
  std::vector<Product> products;
};

class SandboxSession final : public StoreController,
                             public StoreExtensionProvider,
                             public std::enable_shared_from_this<SandboxSession> {
 public:
  SandboxSession(std::weak_ptr<SandboxStore::Core> core, const std::shared_ptr<StoreListener>& storeListener)
      : listener(storeListener), core_(std::move(core)) {}
  const ProductCollection& products() const override { return collection; }
  void InitiatePurchase(const Product& product) override {
    if (auto core = core_.lock()) core->Initiate(shared_from_this(), product);
  }
  void ConfirmPendingPurchase(const std::string& transactionId) override {
    auto core = core_.lock();
    if (!core) return;
    // Searches the whole ledger, so a purchase left pending by an earlier session can be confirmed
    // too. An id already on the completing list is accepted silently and not told as completed
    // twice.
    for (auto& row : core->Ledger() ? core->Ledger()->Unfinished() : std::vector<SandboxLedger::Row>{})
      if (row.transactionId == transactionId) {
        if (!core->Completing(transactionId)) core->Complete(row.productId, transactionId);
        return;
      }
    Log::Warning("Store: no pending purchase " + transactionId + " to confirm");
  }

  SandboxProducts collection;
  // Weak: the game's listener holds the controller. The store's core keeps the listener.
  std::weak_ptr<StoreListener> listener;

 private:
  std::weak_ptr<SandboxStore::Core> core_;
};

}  // namespace

void SandboxStore::Core::Initiate(const std::shared_ptr<SandboxSession>& session, const Product& product) {
  // The caller's Product may come from another session or be a copy, so availability and price are
  // taken from this session's own entry with the same id.
  const Product* mine = session->collection.WithId(product.definition.id);
  auto fail = [&](PurchaseFailureReason reason) {
    Tell(product.definition.id, PurchaseStage::Failed, "", PurchaseFailureReasonName(reason));
    // Listeners have been told already, but the game hears of the failure from Tick's callback
    // queue, not inside InitiatePurchase. The product is captured by value because the caller's
    // may be gone by then.
    callbacks.push_back([listener = session->listener, product, reason] {
      if (auto l = listener.lock()) l->OnPurchaseFailed(product, reason);
    });
  };
  if (!mine || !mine->availableToPurchase) return fail(PurchaseFailureReason::ProductUnavailable);
  if (confirming) return fail(PurchaseFailureReason::ExistingPurchasePending);
  if (!network.IsReachable()) return fail(PurchaseFailureReason::PurchasingUnavailable);
  // Nothing is written to the ledger yet; a crash at this point loses only a purchase that was not
  // settled.
  confirming = Confirming{
      session, *mine, {mine->definition.id, mine->metadata.localizedTitle, mine->metadata.localizedPriceString}, {}};
  Tell(mine->definition.id, PurchaseStage::Initiated, "");
}

void SandboxStore::Core::Deliver(const std::shared_ptr<SandboxSession>& session, const Product& product,
                                 const std::string& transactionId) {
  auto listener = session->listener.lock();
  if (!listener) return;  // still in the ledger: the next initialisation delivers it
  Tell(product.definition.id, PurchaseStage::Processed, transactionId);
  PurchaseProcessingResult result;
  // Still owed after a failure: it stays in the ledger and comes again at the next initialisation.
  const std::string failed = "Store: processing purchase " + transactionId + " failed; it will be delivered again";
  try {
    result = listener->ProcessPurchase(PurchaseEvent{product, transactionId});
  } catch (const std::exception& e) {
    Log::Exception(e, failed);
    return;
  } catch (...) {
    Log::Error(failed);
    return;
  }
  // A Pending answer leaves the row untouched until ConfirmPendingPurchase, or until a later
  // initialisation delivers it again.
  if (result == PurchaseProcessingResult::Complete) Complete(product.definition.id, transactionId);
}

void SandboxStore::Core::Complete(const std::string& productId, const std::string& transactionId) {
  // Only marks the purchase. If the process ends before the game's save, the row is still there
  // and the purchase comes again under the same id.
  completing.push_back(transactionId);
  Tell(productId, PurchaseStage::Completed, transactionId);
}

void SandboxStore::Core::RunInit(PendingInit init) {
  auto failed = [&](InitializationFailureReason reason) {
    Log::Warning(std::string("Store: initialisation failed: ") + InitializationFailureReasonName(reason));
    init.listener->OnInitializeFailed(reason);
  };
  if (!network.IsReachable() || !Ledger()) return failed(InitializationFailureReason::PurchasingUnavailable);
  auto session = std::make_shared<SandboxSession>(weak_from_this(), init.listener);
  bool any = false;
  for (const ProductDefinition& d : init.configuration.products()) {
    // A repeated id keeps its first entry; the rest are ignored.
    if (session->collection.WithId(d.id)) continue;
    Product p{d, {}, false};
    if (const StoreCatalogueEntry* known = Known(d.id)) {
      p.metadata = {known->title, known->price};
      p.availableToPurchase = d.type == ProductType::Consumable;
    } else {
      // The product is still listed, with empty texts and not available, so WithId finds it and
      // Initiate refuses it as ProductUnavailable.
      Log::Warning("Store: the store does not sell \"" + d.id + "\"");
    }
    any = any || p.availableToPurchase;
    session->collection.products.push_back(std::move(p));
  }
  if (!any) return failed(InitializationFailureReason::NoProductsAvailable);
  // The session refers to the listener weakly, so without this it could die as soon as this call
  // ends, and later purchases would find nobody to go to.
  keptListeners.push_back(init.listener);
  init.listener->OnInitialized(session, session);
  // What an earlier run (or session) bought and never heard was complete comes again now.
  for (const auto& row : ledger->Unfinished()) {
    // Already answered as complete and waiting only for the game's save, so it is not owed a
    // second delivery.
    if (Completing(row.transactionId)) continue;
    if (const Product* p = session->collection.WithId(row.productId)) Deliver(session, *p, row.transactionId);
  }
}

void SandboxStore::Core::Resolve() {
  if (!confirming) return;
  std::optional<bool> answer = confirming->answer;
  // The policy is read now, not when the purchase began, and overrides the player's answer:
  // changing Ask to Approve settles a question that is still open.
  if (policy == StoreConfirmPolicy::Approve) answer = true;
  if (policy == StoreConfirmPolicy::Decline) answer = false;
  if (!answer) return;  // waiting for the user
  // The slot is cleared before any callback, so the listener may start the next purchase from
  // inside it.
  Confirming c = std::move(*confirming);
  confirming.reset();
  auto session = c.session.lock();
  if (!session) return;
  const std::string id = c.product.definition.id;
  if (!*answer) {
    Tell(id, PurchaseStage::Failed, "", PurchaseFailureReasonName(PurchaseFailureReason::UserCancelled));
    if (auto l = session->listener.lock()) l->OnPurchaseFailed(c.product, PurchaseFailureReason::UserCancelled);
    return;
  }
  // Recorded before it is delivered: from here on a crash cannot lose it.
  const std::string transactionId = Ledger() ? ledger->Record(id) : "";
  // Without a ledger row the purchase could not be delivered again after a crash, so it fails
  // instead of being delivered unrecorded.
  if (transactionId.empty()) {
    Tell(id, PurchaseStage::Failed, "", PurchaseFailureReasonName(PurchaseFailureReason::Unknown));
    if (auto l = session->listener.lock()) l->OnPurchaseFailed(c.product, PurchaseFailureReason::Unknown);
    return;
  }
  Deliver(session, c.product, transactionId);
}

void SandboxStore::Core::StrikeCompleted() {
  // gameSaved is asked last, and only when there is something to strike. Until it returns true the
  // list waits and is tried again at the next Tick.
  if (completing.empty() || !ledger || !gameSaved()) return;
  std::vector<std::string> left;
  for (auto& id : completing)
    if (!ledger->Strike(id)) left.push_back(id);
  if (!left.empty()) Log::Error("Store: striking completed purchases from the ledger failed; will retry");
  completing = std::move(left);
}

void SandboxStore::Core::Tick() {
  // Runs before any callback, so a purchase completed during this Tick is struck at the next one
  // at the earliest, or by the destructor.
  StrikeCompleted();
  // Callbacks are game code; one that throws must not stop the ones after it.
  auto guard = [](const std::function<void()>& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Exception(e, "Store: a purchase callback failed");
    } catch (...) {
      Log::Error("Store: a purchase callback failed");
    }
  };
  // As with the callbacks below: an initialisation asked for by a callback runs next frame.
  std::deque<PendingInit> starting;
  starting.swap(inits);
  for (auto& init : starting) guard([&] { RunInit(std::move(init)); });
  // Only what was due at the start: a shop that retries from its failure callback is answered
  // in the next frame, not in a loop within this one.
  std::deque<std::function<void()>> due;
  due.swap(callbacks);
  for (auto& fn : due) guard(fn);
  // Last, so a purchase begun by one of the callbacks above can be settled in this same Tick when
  // the policy answers it.
  guard([&] { Resolve(); });
}

SandboxStore::SandboxStore(std::filesystem::path ledgerFile, std::vector<StoreCatalogueEntry> catalogue,
                           const NetworkMonitor& network, std::function<bool()> gameSaved)
    : core_(std::make_shared<Core>(std::move(ledgerFile), std::move(catalogue), network, std::move(gameSaved))) {}

// A last chance to strike what the game has already saved; rows left behind are still owed in the
// next run. gameSaved must still be callable here.
SandboxStore::~SandboxStore() { core_->StrikeCompleted(); }

void SandboxStore::Initialize(std::shared_ptr<StoreListener> listener, const ProductConfiguration& configuration) {
  if (!listener) return;
  // Keeps a copy of the configuration and only queues the request; success or failure is told from
  // the next Tick.
  core_->inits.push_back({std::move(listener), configuration});
}

void SandboxStore::Tick() { core_->Tick(); }
void SandboxStore::SetConfirmPolicy(StoreConfirmPolicy policy) { core_->policy = policy; }
StoreConfirmPolicy SandboxStore::confirmPolicy() const { return core_->policy; }

const PendingConfirmation* SandboxStore::pendingConfirmation() const {
  // Valid until the question is settled in a Tick; do not keep it across frames.
  return core_->confirming ? &core_->confirming->shown : nullptr;
}

bool SandboxStore::AnswerConfirmation(bool approve) {
  if (!core_->confirming) return false;
  // Only noted here and acted on by Resolve; a second answer before the next Tick replaces the
  // first.
  core_->confirming->answer = approve;
  return true;
}

void SandboxStore::SetStoreIdSeed(std::uint64_t seed) { core_->seed = seed; }

void SandboxStore::AddListener(std::function<void(const PurchaseActivity&)> listener) {
  core_->listeners.push_back(std::move(listener));
}

std::vector<std::string> SandboxStore::UnfinishedTransactions() {
  std::vector<std::string> ids;
  // Opens the ledger if nothing has yet, so a seed has to be set before this too. The list
  // includes completed purchases whose rows are not struck.
  if (SandboxLedger* l = core_->Ledger())
    for (auto& row : l->Unfinished()) ids.push_back(row.transactionId);
  return ids;
}

}  // namespace hp
