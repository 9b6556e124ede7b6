// The Firebase node deletion without its window: the boxes read by position from the
// destination's settings, and a deletion the database refuses after a good sign-in, against
// a loopback peer.
#include "tools/core/TDeleteNodeCore.h"

#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/ScriptedUi.h"
#include "web/core/FirebaseError.h"

#include <gtest/gtest.h>

namespace deletenodetest {

using httppeer::Answer;
using httppeer::Recorded;
using testsupport::q;

TEST(DeleteNode, TheBoxesAreReadByPositionAndAnEmptyFieldKeepsItsPlace)
{
    // The mark ends a field rather than separating two, so two marks in a row stand for an empty
    // field. In the third case the node is empty and the email still lands in the fourth box; in
    // the last case a leading mark leaves the key empty, and the text after the email reaches none
    // of the four boxes.
    const QString s = QString(plat::marks::TokenEnd);
    const struct {
        QString config;
        TDeleteNodeCore::Boxes boxes;
    } cases[] = {
        { QString(), {} },
        { q("key") + s + q("https://db") + s, { q("key"), q("https://db"), {}, {} } },
        { q("key") + s + q("https://db") + s + s + q("ada@example.it") + s + s,
            { q("key"), q("https://db"), {}, q("ada@example.it") } },
        { s + q("https://db") + s + q("users/x") + s + q("ada@example.it") + s + s + q("2") + s,
            { {}, q("https://db"), q("users/x"), q("ada@example.it") } },
    };
    for (const auto& c : cases) {
        TDeleteNodeCore core;
        const TDeleteNodeCore::Boxes b = core.Prefill(c.config, nullptr);
        // The four boxes are compared as one list, so a value that slipped into its neighbour's
        // place shows beside the others in the failure text.
        EXPECT_EQ(QStringList({ b.apiKey, b.databaseUrl, b.node, b.email }),
            QStringList({ c.boxes.apiKey, c.boxes.databaseUrl, c.boxes.node, c.boxes.email }))
            << c.config.toStdString();
        EXPECT_FALSE(core.HasStoredPassword());
    }
}

TEST(DeleteNode, APathWithDotSegmentsIsRefusedBeforeAnythingIsAskedOrSent)
{
    plat::ScopedScriptedUi ui;
    httppeer::HttpPeer peer;
    // The dot segment comes last, first and in the middle. Once resolved, "ordini/.." would mean
    // the root of the database, so the deletion would reach far beyond the node that was typed.
    for (const char* node : { "ordini/..", "../ordini", "a/./b" }) {
        TDeleteNodeCore core;
        core.FirebaseDB1.IdentityURL = peer.base();
        // Both addresses lead to the live peer, so a request that got past the check would be
        // recorded and counted below.
        const TDeleteNodeCore::Boxes b { q("key"), peer.base(), q(node), q("ada@example.it") };
        QStringList lines;
        EXPECT_EQ(core.Delete(b, q("pw"), lines), TDeleteNodeCore::Outcome::InvalidNode) << node;
        EXPECT_TRUE(lines.isEmpty()) << node;
    }
    EXPECT_EQ(peer.requests.size(), 0);
    int errors = 0;
    for (const auto& question : ui->questions()) {
        EXPECT_EQ(question.kind, plat::ScriptedUi::Kind::Error) << "no confirmation was asked";
        // "a/./b" holds no double dot, hence the second search. A sum of 3 means that each refused
        // node was quoted in its own message.
        errors += question.text.contains(q("..")) || question.text.contains(q("/./")) ? 1 : 0;
    }
    EXPECT_EQ(errors, 3);
}

TEST(DeleteNode, ARefusedDeletionGivesTheDatabasesTextAndAnUnreachablePeerThrows)
{
    plat::ScopedScriptedUi ui;
    httppeer::HttpPeer peer;
    // The sign-in is the only POST; whatever else arrives is refused, so the failure can only come
    // after a token was given.
    peer.handler = [](const Recorded& r) {
        if (r.method == "POST")
            return Answer { 200, R"({"idToken":"tok-1","localId":"u1"})" };
        return Answer { 401, R"({"error":"Permission denied"})" };
    };
    TDeleteNodeCore core;
    core.FirebaseDB1.IdentityURL = peer.base();
    const TDeleteNodeCore::Boxes b { q("key"), peer.base(), q("ordini/7"), q("ada@example.it") };
    QStringList lines;
    // The answer has to be queued before Delete, which asks for confirmation while it runs.
    ui->answerConfirm(plat::Ui::Answer::Yes);
    EXPECT_EQ(core.Delete(b, q("pw"), lines), TDeleteNodeCore::Outcome::DeleteFailed);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), q("Permission denied"));
    // The order matters: the sign-in comes first, and its token "tok-1" must appear as the auth
    // value of the DELETE. The node "ordini/7" becomes a path by adding ".json".
    ASSERT_EQ(peer.requests.size(), 2);
    EXPECT_EQ(peer.requests.at(1).method, "DELETE");
    EXPECT_EQ(peer.requests.at(1).path(), "/ordini/7.json");
    EXPECT_EQ(peer.requests.at(1).queryValue(q("auth")), q("tok-1"));

    // Nothing listens: the client's error reaches the caller.
    TDeleteNodeCore nowhere;
    // Only the sign-in address is unreachable; the boxes still name the live peer, so the
    // exception comes from the first request.
    nowhere.FirebaseDB1.IdentityURL = q("http://127.0.0.1:1");
    // Keeps the test short if the connection is left hanging instead of being refused at once.
    nowhere.FirebaseDB1.TimeoutMs = 2000;
    // The list still holds the two lines of the first deletion and must be emptied for the check
    // after the throw to mean anything.
    lines.clear();
    ui->answerConfirm(plat::Ui::Answer::Yes);
    EXPECT_THROW(nowhere.Delete(b, q("pw"), lines), FirebaseError);
    EXPECT_TRUE(lines.isEmpty());
    // The second Yes was used up although the sign-in failed, so the question is asked before
    // anything is sent.
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty());
}

} // namespace deletenodetest
