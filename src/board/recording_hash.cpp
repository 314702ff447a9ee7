/*
 * Hashes the bytes in one OpenSSL call and writes the digest out as text, throwing if the call
 * fails.
 */
#include "board/recording_hash.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace board {

std::string recordingHash(std::string_view packed) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(packed.data(), packed.size(), digest, &size, EVP_sha256(),
                 nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: the byte 0x0f becomes "0f", keeping its leading zero.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

} // namespace board
