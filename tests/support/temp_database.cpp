#include "temp_database.h"

TempDatabase::TempDatabase() = default;
