// The certificate converter loaded by name as its caller loads it, run in a
// private sysroot and a private runtime folder, with certificates made at
// test time by the real conversion program.
#pragma once

#include "platform/loader/loader.h"
#include "printeraccess/certconv/certconv_exports.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zk::certconv::test {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text);
std::string ToText(const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);

// What one export call gave back.
struct Pkcs12Outcome {
  std::int32_t result = -1;
  Bytes certificate;  // the filled part only
  Bytes key;
};

class CertConvTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The program the test's own fixtures are made with.
  static constexpr char kOpenssl[] = "/usr/bin/openssl";

  // Runs the real program in the test folder; fails the test on a non-zero
  // exit. Returns its standard output.
  std::string Openssl(const std::vector<std::string>& arguments);
  // A fresh EC key and a self-signed certificate for `subject`, optionally
  // with a comment extension of `commentLength` characters to make it large.
  void MakeCertificate(const std::string& name, std::size_t commentLength = 0);
  // A PKCS#12 file of certificate `name` and its key, protected by the
  // password given as text (the caller's bytes up to their first zero).
  Bytes MakePkcs12(const std::string& name, const std::string& password,
                   const std::string& friendlyName = "card printer");
  Bytes Der(const std::string& name);

  // Makes the converter run `program` instead of the default.
  void UseProgram(const std::filesystem::path& program);
  // A shell script in the test folder, executable.
  std::filesystem::path Script(const std::string& name, const std::string& body);
  // A program that leaves a marker file when started at all.
  std::filesystem::path LoudProgram();
  bool LoudProgramStarted() const;

  Pkcs12Outcome Pkcs12(const Bytes& file, const std::uint8_t* password, std::int32_t passwordLength);
  Pkcs12Outcome Pkcs12(const Bytes& file, std::string_view password);
  std::int32_t DerToPem(const Bytes& der, Bytes& pem);

  // What is left in the runtime folder the converter works in.
  std::vector<std::string> RuntimeEntries() const;

  std::filesystem::path Folder() const { return sysroot_.Path() / "files"; }
  std::filesystem::path Runtime() const { return sysroot_.Path() / "runtime"; }

  using Pkcs12Fn = decltype(&ZKIKE_Pkcs12);
  using DerToPemFn = decltype(&ZKIKE_DerToPem);
  HMODULE module_ = nullptr;
  Pkcs12Fn pkcs12_ = nullptr;
  DerToPemFn derToPem_ = nullptr;

 private:
  std::optional<std::string> formerRuntime_;
};

}  // namespace zk::certconv::test
