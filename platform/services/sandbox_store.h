// The sandbox store of the desktop build and the tests: a purchase service with a catalogue of
// its own (assets/settings/store.json) that asks to confirm each purchase and keeps every
// purchase it has not been told is complete in a small SQLite ledger in the data folder, so
// that one cut short by a crash is delivered again at the next initialisation.
//
// Confirmation: headless a policy answers at once (approve, or decline with `--store decline`).
// The window sets the policy to Ask; a purchase then waits in pendingConfirmation() until the
// UI shows it and calls AnswerConfirmation.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/network.h"
#include "platform/services/purchasing.h"

namespace hp {

// A product as the store knows it.
struct StoreCatalogueEntry {
  std::string id;
  std::string title;
  std::string price;  // as shown, "$0.99"
};

// What the store did, for the sim's "purchase" lines.
enum class PurchaseStage { Initiated, Processed, Completed, Failed };
const char* PurchaseStageName(PurchaseStage stage);  // "initiated", "processed", ...
struct PurchaseActivity {
  std::string productId;
  PurchaseStage stage;
  std::string transactionId;  // empty before the purchase is approved
  std::string reason;         // for a failure
};

class SandboxStore final : public PurchaseService, public PurchaseConfirmation {
 public:
  // `gameSaved` says whether everything the game has written is on disk; a completed purchase
  // is struck from the ledger only then, so a crash between the game's credit and its save
  // delivers the purchase again rather than losing it.
  SandboxStore(std::filesystem::path ledgerFile, std::vector<StoreCatalogueEntry> catalogue,
               const NetworkMonitor& network, std::function<bool()> gameSaved);
  ~SandboxStore() override;
  SandboxStore(const SandboxStore&) = delete;
  SandboxStore& operator=(const SandboxStore&) = delete;

  void Initialize(std::shared_ptr<StoreListener> listener, const ProductConfiguration& configuration) override;

  // Once per frame, at its start (the services call it): every callback runs from here.
  void Tick();

  void SetConfirmPolicy(StoreConfirmPolicy policy) override;
  StoreConfirmPolicy confirmPolicy() const;
  // The purchase waiting for the user's answer (policy Ask), or null.
  const PendingConfirmation* pendingConfirmation() const override;
  // The user's answer; it takes effect at the next frame. False when nothing is waiting.
  bool AnswerConfirmation(bool approve) override;

  // Transaction ids are "<store id>-<n>"; the store id is made when the ledger is, from this
  // seed when one is given (the sim, for runs that repeat to the bit), else at random.
  void SetStoreIdSeed(std::uint64_t seed);
  void AddListener(std::function<void(const PurchaseActivity&)> listener);
  // Transaction ids of the purchases in the ledger, oldest first (tests).
  std::vector<std::string> UnfinishedTransactions();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

// Reads the catalogue from a store.json; a missing or bad file is logged and gives none.
std::vector<StoreCatalogueEntry> LoadStoreCatalogue(const std::filesystem::path& file);

}  // namespace hp
