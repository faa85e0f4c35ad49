// Block mode: blocks worked over mcyc cycles while a key state runs through the file.
#pragma once

namespace morlak {

enum class BlockVerdict { decrypted, not_decrypted, failed };

bool block_encrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                        const char* gcyc_text, const char* mcyc_text, const char* length_text);
BlockVerdict block_decrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                                const char* gcyc_text, const char* mcyc_text,
                                const char* length_text);

}  // namespace morlak
