#pragma once
// Going back in a delimited origin read a block at a time (TextBlocks).

#include "endpoints/core/TextBlocks.h"

// Puts the block that holds record (from 1, in the whole file) into the table, reading the
// file again from its start when that block has gone; false when there is no such record.
bool showTextRecord(TextBlocks& blocks, qint64 record);
