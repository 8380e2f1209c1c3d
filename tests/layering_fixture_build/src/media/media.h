/*
 * Offers the archive's size upward without naming archive in the header.
 */
#pragma once
namespace media {
int FileSize();
}
