// DER certificates turned into PEM by the real conversion program.
#include "tests/printeraccess/certconv/certconv_fixture.h"

namespace zk::certconv::test {
namespace {

using DerToPemTest = CertConvTest;

TEST_F(DerToPemTest, GivesThePemTextOfTheCertificate) {
  MakeCertificate("authority");
  Bytes pem;
  ASSERT_EQ(DerToPem(Der("authority"), pem), kConverted);
  EXPECT_EQ(pem, ReadBytes(Folder() / "authority.pem"));
}

TEST_F(DerToPemTest, DataThatIsNoCertificateGivesTwo) {
  MakeCertificate("authority");
  Bytes der = Der("authority");
  der.resize(der.size() / 2);
  Bytes pem;
  EXPECT_EQ(DerToPem(der, pem), kConversionFailed);
  EXPECT_EQ(DerToPem(ToBytes("plain text"), pem), kConversionFailed);
}

}  // namespace
}  // namespace zk::certconv::test
