// The opening's schema work with its progress told: the integrity check, the upgrade and each
// read index are steps, so a waiting screen can say how far a large book has come.
#pragma once

#include <QString>
#include <functional>

#include "data/app_database.h"

namespace kalvora::data {

// How far the schema work of one opening has come.
struct PreparationStep {
  int done = 0;            // steps finished, from 0 up to `total`
  int total = 0;           // the integrity check, the upgrade (when due) and one per missing read index
  bool upgrading = false;  // the file is brought to the current schema, not only indexed
};
using PreparationProgress = std::function<void(const PreparationStep&)>;

// AppDatabase::prepare(), telling `progress` (when given) before the first step and after each
// one; a file that needs no work tells nothing. Called on the thread that prepares.
PreparedFile prepareBook(const QString& path, int busyTimeoutMs, bool mayCreate, const PreparationProgress& progress);

}  // namespace kalvora::data
