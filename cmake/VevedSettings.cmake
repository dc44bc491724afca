# Build-time settings (overridable on the cmake command line or, at
# deployment, by a settings file). Built-in keys live only here; they are
# compiled into generated/VevedBuildSettings.h and never logged.

# Deployment override: when the environment variable VEVED_SETTINGS_FILE
# names a readable text file, its KEY=VALUE lines (blank lines and lines
# starting with "#" are skipped; spaces around key and value are trimmed)
# replace the built-in value of each setting named below by its cache
# variable name, for example "VEVED_CCZ_KEY_PART_0=0x12345678". Numbers are
# 32-bit, decimal (no leading zero) or 0x-prefixed hexadecimal. Data made
# with other values loads only with those values.

# CCZp key material (engine/base/codecs/ZipUtils.cpp): the four 32-bit key parts and
# the seed of the initial 1024-word key-stream table. Table word i is the
# 32-bit finaliser of (seed + i * 0x9E3779B9): x ^= x >> 16; x *= 0x7FEB352D;
# x ^= x >> 15; x *= 0x846CA68B; x ^= x >> 16 (all modulo 2^32).
set(VEVED_CCZ_KEY_PART_0 "0x3A9D51C7" CACHE STRING "CCZp key part 0")
set(VEVED_CCZ_KEY_PART_1 "0xE4175B2F" CACHE STRING "CCZp key part 1")
set(VEVED_CCZ_KEY_PART_2 "0x0C6F83D9" CACHE STRING "CCZp key part 2")
set(VEVED_CCZ_KEY_PART_3 "0x9B2E4A61" CACHE STRING "CCZp key part 3")
set(VEVED_CCZ_KEYSTREAM_SEED "0x5D8A0F13" CACHE STRING "Seed of the CCZp key-stream table")
# Password table of the "oo" module (client-kernel/OoModule.cpp): 144 byte
# offsets from this seed. With x = seed, each entry takes the next step
# x = x * 1664525 + 1013904223 (modulo 2^32) and is its top byte, x >> 24.
# The module only scrambles texts reversibly; it is not encryption.
set(VEVED_OO_TABLE_SEED "0x2C71E9B4" CACHE STRING "Seed of the oo module's password table")
foreach(_setting VEVED_CCZ_KEY_PART_0 VEVED_CCZ_KEY_PART_1 VEVED_CCZ_KEY_PART_2
                 VEVED_CCZ_KEY_PART_3 VEVED_CCZ_KEYSTREAM_SEED VEVED_OO_TABLE_SEED)
  set(_value "${${_setting}}")
  set(_valid FALSE)
  if(_value MATCHES "^0[xX]([0-9A-Fa-f]+)$")
    string(LENGTH "${CMAKE_MATCH_1}" _digits)
    if(_digits LESS_EQUAL 8)
      set(_valid TRUE)
    endif()
  elseif(_value MATCHES "^(0|[1-9][0-9]*)$")
    string(LENGTH "${_value}" _digits)
    if(_digits LESS 10 OR (_digits EQUAL 10 AND _value STRLESS_EQUAL "4294967295"))
      set(_valid TRUE)
    endif()
  endif()
  if(NOT _valid)
    message(FATAL_ERROR "${_setting} must be a 32-bit decimal (no leading zero) or 0x-prefixed hexadecimal number")
  endif()
endforeach()

# Key and signature of XXTEA-encrypted script and image files: an encrypted
# file starts with the signature, the rest is XXTEA ciphertext under the key
# (its first 16 bytes, zero-padded when shorter). Empty (the default) turns
# decryption off. Printable ASCII only; the settings file gives them as text
# ("VEVED_XXTEA_SIGN=..."), never as numbers.
set(VEVED_XXTEA_KEY "" CACHE STRING "XXTEA key of encrypted script and image files")
set(VEVED_XXTEA_SIGN "" CACHE STRING "Signature that opens an encrypted script or image file")
# Game client kernel: the seed (0..255) of the "protocal" text packing, the
# default connection key text (printable ASCII, sent as UTF-16LE in a
# 128-byte field, cut at 64 units) and the host that devinfo.getIp looks
# up (empty: no lookup, the fixed answer "192.168.0.1"). The settings file
# overrides them by these names.
set(VEVED_PACKING_SEED "0x5B" CACHE STRING "Seed of the protocol-description text packing (0..255)")
set(VEVED_CONNECTION_KEY "veved-game-client-key" CACHE STRING "Default key of game-server connections")
set(VEVED_IP_LOOKUP_HOST "" CACHE STRING "Host whose address devinfo.getIp reports; empty for none")
# The simulator's usage events (off in this program): the collection URL and
# the tracking property id they are posted with. Empty sends nothing.
set(VEVED_TRACKING_ENDPOINT "" CACHE STRING "URL that the simulator's usage events are posted to; empty for none")
set(VEVED_TRACKING_ID "" CACHE STRING "Tracking property id of the simulator's usage events")
if(NOT VEVED_PACKING_SEED MATCHES "^(0[xX][0-9A-Fa-f]?[0-9A-Fa-f]|0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5])$")
  message(FATAL_ERROR "VEVED_PACKING_SEED must be a number from 0 to 255 (decimal or 0x-prefixed hexadecimal)")
endif()
# Response bodies that cc.XMLHttpRequest decrypts (its DES flag set): the
# DES key (exactly 8 printable ASCII characters), the 16 left-rotation counts
# of the key schedule (0..27) and the 48 entries of the key selection that
# stands for PC-2 (1..56), both comma-separated decimal lists. The defaults
# are the standard schedule and PC-2; bodies that a server encrypted with
# other tables decrypt only with that server's tables. The settings file
# overrides them by these names.
set(VEVED_RESPONSE_DECRYPTION_KEY "pw5tx7kq" CACHE STRING "DES key of decrypted HTTP response bodies (8 characters)")
set(VEVED_DES_ROTATIONS "1,1,2,2,2,2,2,2,1,2,2,2,2,2,2,1" CACHE STRING
  "Left-rotation counts of the response cipher's key schedule (16 numbers, 0..27)")
set(VEVED_DES_PC2 "14,17,11,24,1,5,3,28,15,6,21,10,23,19,12,4,26,8,16,7,27,20,13,2,41,52,31,37,47,55,30,40,51,45,33,48,44,49,39,56,34,53,46,42,50,36,29,32"
  CACHE STRING "Key selection of the response cipher's subkeys (48 numbers, 1..56)")
if(NOT VEVED_RESPONSE_DECRYPTION_KEY MATCHES "^[ -~][ -~][ -~][ -~][ -~][ -~][ -~][ -~]$")
  message(FATAL_ERROR "VEVED_RESPONSE_DECRYPTION_KEY must be exactly 8 printable ASCII characters")
endif()
foreach(_table ROTATIONS:16:27:0 PC2:48:56:1)
  string(REPLACE ":" ";" _parts "${_table}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _count)
  list(GET _parts 2 _max)
  list(GET _parts 3 _min)
  set(_setting VEVED_DES_${_name})
  string(REPLACE "," ";" _items "${${_setting}}")
  list(LENGTH _items _length)
  if(NOT _length EQUAL _count)
    message(FATAL_ERROR "${_setting} must hold ${_count} comma-separated numbers")
  endif()
  foreach(_item IN LISTS _items)
    string(STRIP "${_item}" _item)
    if(NOT _item MATCHES "^(0|[1-9][0-9]?)$" OR _item GREATER _max OR _item LESS _min)
      message(FATAL_ERROR "${_setting} must hold numbers from ${_min} to ${_max}")
    endif()
  endforeach()
endforeach()

# The authorities the downloader trusts over https: empty is the system's
# store, a PEM file's path trusts the authorities in it instead. The
# settings file overrides it by this name.
set(VEVED_TLS_CA_FILE "" CACHE STRING "PEM file of the authorities the downloader trusts; empty for the system's store")

# Text settings become C string literals.
foreach(_setting VEVED_XXTEA_KEY VEVED_XXTEA_SIGN VEVED_CONNECTION_KEY VEVED_IP_LOOKUP_HOST
                 VEVED_TRACKING_ENDPOINT VEVED_TRACKING_ID
                 VEVED_RESPONSE_DECRYPTION_KEY VEVED_TLS_CA_FILE)
  if(NOT "${${_setting}}" MATCHES "^[ -~]*$")
    message(FATAL_ERROR "${_setting} must be printable ASCII")
  endif()
  string(REPLACE "\\" "\\\\" _escaped "${${_setting}}")
  string(REPLACE "\"" "\\\"" _escaped "${_escaped}")
  set(${_setting}_LITERAL "${_escaped}")
endforeach()

# Scramble format of script files: the 6-byte magic that opens a scrambled
# file (12 hexadecimal digits) and the four byte constants (0..255) that the
# unscrambler adds to fixed positions of each block (the block layout is in
# scripting/lua-engine/ScriptScramble.h). The settings file overrides them by
# these names. Scripts scrambled with other values load only with them.
set(VEVED_SCRAMBLE_MAGIC "D3A17F0C5E92" CACHE STRING "Magic of scrambled script files (12 hex digits)")
set(VEVED_SCRAMBLE_ADD_0 "0x3D" CACHE STRING "Scramble constant 0 (0..255)")
set(VEVED_SCRAMBLE_ADD_1 "0xA6" CACHE STRING "Scramble constant 1 (0..255)")
set(VEVED_SCRAMBLE_ADD_2 "0x59" CACHE STRING "Scramble constant 2 (0..255)")
set(VEVED_SCRAMBLE_Q_ADD "0xC4" CACHE STRING "Scramble constant added with Q (0..255)")
if(NOT VEVED_SCRAMBLE_MAGIC MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "VEVED_SCRAMBLE_MAGIC must be 12 hexadecimal digits")
endif()
string(LENGTH "${VEVED_SCRAMBLE_MAGIC}" _magic_digits)
if(NOT _magic_digits EQUAL 12)
  message(FATAL_ERROR "VEVED_SCRAMBLE_MAGIC must be 12 hexadecimal digits")
endif()
foreach(_setting VEVED_SCRAMBLE_ADD_0 VEVED_SCRAMBLE_ADD_1 VEVED_SCRAMBLE_ADD_2 VEVED_SCRAMBLE_Q_ADD)
  if(NOT "${${_setting}}" MATCHES "^(0[xX][0-9A-Fa-f]?[0-9A-Fa-f]|0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5])$")
    message(FATAL_ERROR "${_setting} must be a number from 0 to 255 (decimal or 0x-prefixed hexadecimal)")
  endif()
endforeach()

# Hot update: manifests and version files come over https unless their host
# is a loopback address or this is 1 (plain http allowed). The settings file
# overrides it by this name.
set(VEVED_HOTUPDATE_ALLOW_HTTP "0" CACHE STRING "Allow hot-update manifests over plain http (0 or 1)")
if(NOT VEVED_HOTUPDATE_ALLOW_HTTP MATCHES "^[01]$")
  message(FATAL_ERROR "VEVED_HOTUPDATE_ALLOW_HTTP must be 0 or 1")
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/VevedBuildSettings.h.in
  ${CMAKE_BINARY_DIR}/generated/VevedBuildSettings.h @ONLY)

add_library(veved_settings INTERFACE)
target_include_directories(veved_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
