#include "support/CategoryLog.h"
#include "transfer/TransferLog.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

TEST(TransferLog, MasksPasswordsAlsoWithRawSlashesAndTheValuesOfSignaturesAndTokens)
{
    CategoryLog log("zv.transfer");
    const FailureReason busy = FailureReason::httpStatus(503);
    TransferLog::probe("http://user:p/ss#1@example.test/f.bin?sig=abc&part=2#top", 0, busy);
    TransferLog::probe("https://u:pw@example.test:8443/f?X-Amz-Signature=s1&Access_Token=t1&apiKEY=k1&keys=kept", 0,
                       busy);
    TransferLog::probe("http://example.test:8080/a@b?name=kept", 0, busy);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("probe http://user:***@example.test/f.bin?sig=***&part=2#top offset"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("https://u:***@example.test:8443/f?X-Amz-Signature=***&Access_Token=***&apiKEY=***"
                            "&keys=kept offset"),
              std::string::npos)
        << lines[1];
    // A port is no password.
    EXPECT_NE(lines[2].find("probe http://example.test:8080/a@b?name=kept offset"), std::string::npos) << lines[2];
}
