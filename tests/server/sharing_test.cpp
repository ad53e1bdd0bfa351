// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <httplib.h>

namespace orvel::servertest {
namespace {

using boost::json::array;
using boost::json::object;
using boost::json::value;

// Exercises sharing over the HTTP API: what each access level allows, how invitations are claimed
// and answered, and what a public link page shows. The usual path is makeGroup or makeTask by the
// owner, share to offer it, acceptAll by the guest, and then requests from both sides to compare
// their views. The AccessRules tests use one cast of people and groups built once for the suite,
// so those that add a task or a link delete it again. The Sharing and PublicLinks tests sign up
// their own people and depend on no other test.
std::int64_t makeTask(TestClient &api, const std::string &title, value group = nullptr)
{
    return createdId(api.post("/api/todos/", object{{"title", title}, {"category", group}}));
}

object share(TestClient &api, const std::string &email, const std::string &access, const char *kind, std::int64_t id,
             int expected = 201)
{
    auto reply = api.post("/api/shares/", object{{"email", email}, {"access", access}, {kind, id}});
    EXPECT_EQ(reply.status, expected) << describe(reply);
    return reply.object();
}

// Accepts whatever is waiting for this account, so it must run after the shares are made. A failed
// ASSERT leaves only this function; the calling test carries on and its own checks then fail too.
void acceptAll(TestClient &api)
{
    for (const auto &inv : api.get("/api/invitations/").array()) {
        auto id = inv.as_object().at("id").as_int64();
        ASSERT_EQ(api.post("/api/invitations/" + std::to_string(id) + "/accept/", nullptr).status, 204);
    }
}

// An owner with a group and a sub-group, shared with a writer and a reader, and a stranger.
class AccessRules : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The order matters: groups and tasks need their
    // parents' ids, shares need the guests' addresses, and nobody can accept before the share
    // exists.
    static void SetUpTestSuite()
    {
        auto &server = sharedServer();
        s_owner = new Person(newPerson(server, "owner", "Olive Owner"));
        s_writer = new Person(newPerson(server, "writer"));
        s_reader = new Person(newPerson(server, "reader"));
        s_stranger = new Person(newPerson(server, "stranger"));
        auto &api = s_owner->api();
        s_group = makeGroup(api, "Shared list");
        s_sub = makeGroup(api, "Sub list", s_group);
        s_private = makeGroup(api, "Private");
        // The task sits one level below the shared group, so a guest who reaches it proves that
        // access passes down to sub-groups.
        s_task = makeTask(api, "in the sub-group", s_sub);
        // Never shared; it is the control that shows a share of one group opens nothing else of
        // the owner's.
        s_privateTask = makeTask(api, "private", s_private);
        share(api, s_writer->account.email, "write", "category", s_group);
        share(api, s_reader->account.email, "read", "category", s_group);
        acceptAll(s_writer->api());
        acceptAll(s_reader->api());
    }
    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so this also copes with a set-up that stopped
        // halfway.
        for (auto *p : {s_owner, s_writer, s_reader, s_stranger}) {
            delete p;
        }
    }

    // GoogleTest builds a new fixture object for each test, so what is meant to last for the whole
    // suite has to be static.
    static inline Person *s_owner = nullptr;
    static inline Person *s_writer = nullptr;
    static inline Person *s_reader = nullptr;
    static inline Person *s_stranger = nullptr;
    static inline std::int64_t s_group = 0;
    static inline std::int64_t s_sub = 0;
    static inline std::int64_t s_private = 0;
    static inline std::int64_t s_task = 0;
    static inline std::int64_t s_privateTask = 0;
};

// Runs the same requests as every role and compares the statuses with a table. The refusals differ
// on purpose: a reader can see the task and gets 403 for changing it, while a stranger gets 404
// and does not learn that it exists.
TEST_F(AccessRules, EachRoleGetsTheAnswerItsAccessAllows)
{
    struct Role {
        const char *name;
        Person *person;
        int read;  // GET of the group's tasks and of the task
        int write; // PATCH of the task
        int share; // the group's share list
    };
    // A writer may change tasks but not look at who else has access, so the share list answers 403
    // to writer and reader alike.
    const Role roles[] = {
        {"owner", s_owner, 200, 200, 200},
        {"writer", s_writer, 200, 200, 403},
        {"reader", s_reader, 200, 403, 403},
        {"stranger", s_stranger, 404, 404, 404},
    };
    const std::string task = "/api/todos/" + std::to_string(s_task) + "/";
    for (const auto &r : roles) {
        auto &api = r.person->api();
        EXPECT_EQ(api.get("/api/todos/?category=" + std::to_string(s_group)).status, r.read) << r.name;
        EXPECT_EQ(api.get(task).status, r.read) << r.name;
        auto patch = api.patch(task, object{{"notes", std::string("by ") + r.name}});
        EXPECT_EQ(patch.status, r.write) << r.name << ": " << describe(patch);
        // A refusal must also explain itself, so a bare status without a "detail" text fails.
        if (r.write >= 400) {
            EXPECT_FALSE(text(patch.object(), "detail").empty()) << r.name;
        }
        EXPECT_EQ(api.get("/api/shares/?category=" + std::to_string(s_group)).status, r.share) << r.name;
        // Uploading needs the same right as editing but creates something, so 200 in the write
        // column means 201 here. Refusals keep their status: 403 for the reader, 404 for the
        // stranger.
        EXPECT_EQ(api.upload("/api/todos/" + std::to_string(s_task) + "/attachments/", "a.txt", "x").status,
                  r.write == 200 ? 201 : r.write)
            << r.name;
        // Nobody but the owner sees the owner's other groups.
        EXPECT_EQ(api.get("/api/todos/" + std::to_string(s_privateTask) + "/").status, r.person == s_owner ? 200 : 404)
            << r.name;
    }
}

// The same new task is read back twice: its creator sees "write" and the group's owner sees
// "owner", so ownership follows the group and not whoever made the request.
TEST_F(AccessRules, AWriterAddsTasksThatTheOwnerOwnsAndAReaderCannot)
{
    auto added = s_writer->api().post("/api/todos/", object{{"title", "from the writer"}, {"category", s_group}});
    ASSERT_EQ(added.status, 201) << describe(added);
    EXPECT_EQ(text(added.object(), "access"), "write");
    const auto id = idOf(added);
    auto asOwner = s_owner->api().get("/api/todos/" + std::to_string(id) + "/");
    EXPECT_EQ(text(asOwner.object(), "access"), "owner");

    auto refused = s_reader->api().post("/api/todos/", object{{"title", "from the reader"}, {"category", s_group}});
    EXPECT_EQ(refused.status, 403);
    auto hidden = s_stranger->api().post("/api/todos/", object{{"title", "x"}, {"category", s_group}});
    // Here the group is named in the body and not in the path, so a group the caller cannot see is
    // a field error on "category" instead of a 404.
    EXPECT_EQ(hidden.status, 400);
    EXPECT_TRUE(hidden.object().contains("category"));

    // The two refused deletions come first because the writer's deletion really removes the task.
    // It also leaves the shared group as the other tests expect it.
    EXPECT_EQ(s_reader->api().del("/api/todos/" + std::to_string(id) + "/").status, 403);
    EXPECT_EQ(s_stranger->api().del("/api/todos/" + std::to_string(id) + "/").status, 404);
    EXPECT_EQ(s_writer->api().del("/api/todos/" + std::to_string(id) + "/").status, 204);
}

TEST_F(AccessRules, SharedGroupsAndTasksCarryAccessAndTheOwnersName)
{
    auto groups = s_reader->api().get("/api/categories/").array();
    // The reader sees the shared group and its sub-group; a third entry would mean that "Private"
    // had leaked.
    ASSERT_EQ(groups.size(), 2U) << boost::json::serialize(groups);
    auto group = byId(groups, s_group);
    EXPECT_EQ(text(group, "access"), "read");
    EXPECT_EQ(text(group, "owner_name"), "Olive Owner");
    EXPECT_EQ(group.at("is_shared"), true);
    EXPECT_TRUE(group.at("parent").is_null());
    auto sub = byId(groups, s_sub);
    // The parent link survives because the parent is inside the share as well, and its name can be
    // shown for the same reason.
    EXPECT_EQ(sub.at("parent"), s_group);
    EXPECT_EQ(text(sub, "parent_name"), "Shared list");
    // Only s_task was put into the sub-group.
    EXPECT_EQ(sub.at("todo_count"), 1);

    auto task = byId(s_writer->api().get("/api/todos/").array(), s_task);
    EXPECT_EQ(text(task, "access"), "write");
    EXPECT_EQ(text(task, "owner_name"), "Olive Owner");
    EXPECT_EQ(task.at("is_shared"), true);
    // The guest gets the real group id, as the sub-group is visible to them. Compare
    // ATaskSharedAloneHidesTheOwnersGroup, where the same field is null.
    EXPECT_EQ(task.at("category"), s_sub);

    auto own = byId(s_owner->api().get("/api/categories/").array(), s_group);
    EXPECT_EQ(own.at("is_shared"), true);
    // One share for the writer and one for the reader.
    EXPECT_EQ(own.at("share_count"), 2);
    EXPECT_EQ(byId(s_owner->api().get("/api/categories/").array(), s_private).at("is_shared"), false);
    EXPECT_EQ(text(byId(s_owner->api().get("/api/todos/").array(), s_task), "access"), "owner");
}

// Takes the id of a real share and a real link, then tries to change them as each of the other
// three. Writer and reader get 404 here too, although they have access to the group itself.
TEST_F(AccessRules, OthersCannotManageTheOwnersSharesOrLinks)
{
    auto shares = s_owner->api().get("/api/shares/?category=" + std::to_string(s_group)).array();
    ASSERT_EQ(shares.size(), 2U);
    const auto shareId = shares[0].as_object().at("id").as_int64();
    auto link = s_owner->api().post("/api/public-links/", object{{"category", s_group}});
    const auto linkId = idOf(link);
    // Someone else's share or link must answer exactly as one that does not exist.
    const auto missingShare = s_stranger->api().del("/api/shares/99999999/");
    // Both reference requests use an id far above anything the tests create; their bodies are kept
    // for the comparison in the loop.
    const auto missingLink = s_stranger->api().post("/api/public-links/99999999/rotate/", nullptr);
    ASSERT_EQ(missingShare.status, 404);
    ASSERT_EQ(missingLink.status, 404);
    for (Person *p : {s_writer, s_reader, s_stranger}) {
        auto &api = p->api();
        EXPECT_EQ(api.patch("/api/shares/" + std::to_string(shareId) + "/", object{{"access", "write"}}).status, 404);
        const auto deleted = api.del("/api/shares/" + std::to_string(shareId) + "/");
        EXPECT_EQ(deleted.status, 404);
        // Equal statuses are not enough: a different text would still tell the caller that the id
        // is in use.
        EXPECT_EQ(deleted.body, missingShare.body);
        EXPECT_EQ(api.patch("/api/public-links/" + std::to_string(linkId) + "/", object{{"show_completed", false}}).status,
                  404);
        const auto rotated = api.post("/api/public-links/" + std::to_string(linkId) + "/rotate/", nullptr);
        EXPECT_EQ(rotated.status, 404);
        EXPECT_EQ(rotated.body, missingLink.body);
        // Only "not created" is checked, because the refusal may differ between people who see the
        // group and one who does not.
        EXPECT_NE(api.post("/api/shares/", object{{"email", "x@example.com"}, {"category", s_group}}).status, 201);
    }
    // A 204 shows that the link outlived all the attempts above, and it clears the link away for
    // the rest of the suite.
    EXPECT_EQ(s_owner->api().del("/api/public-links/" + std::to_string(linkId) + "/").status, 204);
}

// Follows one invitation from the offer to the first visit. One account takes the invited address
// without the link and gets nothing; another registers with a different address and the link's
// token and gets the invitation. Access starts only with the acceptance.
TEST(Sharing, AShareToANewAddressIsClaimedThroughItsLinkOnlyAndNamesThePersonOnceAccepted)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "inviter", "Ivy Inviter");
    const auto group = makeGroup(owner.api(), "Trip");
    makeTask(owner.api(), "Pack", group);
    const std::string later = uniqueName("later");
    auto waiting = share(owner.api(), later + "@example.com", "write", "category", group);
    EXPECT_EQ(text(waiting, "status"), "waiting");
    EXPECT_EQ(text(waiting, "access"), "write");
    EXPECT_TRUE(waiting.at("person").is_null());
    const std::string inviteUrl = text(waiting, "invite_url");
    // rfind with position 0 looks only at the start, so a result of 0 means the URL begins with
    // this prefix.
    ASSERT_EQ(inviteUrl.rfind(server.baseUrl() + "/invite/", 0), 0U) << inviteUrl;
    // The owner may look at the invitation page without using it up: the token still works for the
    // registration further down.
    auto page = owner.api().getUrl(inviteUrl);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Trip"), std::string::npos);

    // Signing up with the address proves nothing: the share keeps waiting for its link.
    TestClient squatter(server.host(), server.port());
    (void)testkit::signUp(squatter, later, "Not Lou");
    EXPECT_TRUE(squatter.get("/api/invitations/").array().empty());

    TestClient api(server.host(), server.port());
    const std::string lou = uniqueName("lou");
    // Registers by hand because signUp is given no invite token. The token is what follows the
    // last slash of the invite URL, so ".../invite/abc" gives "abc". The address is not the
    // invited one, so only the token can connect this account with the share.
    auto made = api.post("/api/auth/register/", object{{"email", lou + "@example.com"},
                                                       {"username", lou},
                                                       {"name", "Lou Later"},
                                                       {"password", "correct horse battery staple"},
                                                       {"invite_token", inviteUrl.substr(inviteUrl.rfind('/') + 1)}});
    ASSERT_EQ(made.status, 201) << describe(made);
    // The answer's "access" is the session token here, not an access level; without it the
    // requests below would not be signed in.
    api.token = text(made.object(), "access");
    auto invitations = api.get("/api/invitations/").array();
    ASSERT_EQ(invitations.size(), 1U);
    auto inv = invitations[0].as_object();
    EXPECT_EQ(text(inv, "target_kind"), "list");
    EXPECT_EQ(text(inv, "target_name"), "Trip");
    EXPECT_EQ(text(inv, "access"), "write");
    EXPECT_EQ(text(inv, "from_name"), "Ivy Inviter");
    EXPECT_EQ(text(inv, "from_email"), owner.account.email);

    // Until the answer the owner sees no name: claiming is not accepting.
    auto listed = owner.api().get("/api/shares/?category=" + std::to_string(group)).array();
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(text(listed[0].as_object(), "status"), "waiting");
    EXPECT_TRUE(listed[0].as_object().at("person").is_null());
    // The link is spent once claimed.
    EXPECT_EQ(owner.api().getUrl(inviteUrl).status, 404);

    // No access before the answer.
    EXPECT_EQ(api.get("/api/todos/?category=" + std::to_string(group)).status, 404);
    acceptAll(api);
    // The same request gave 404 just before acceptAll, and now it lists the one task, "Pack".
    EXPECT_EQ(api.get("/api/todos/?category=" + std::to_string(group)).array().size(), 1U);
    EXPECT_TRUE(api.get("/api/invitations/").array().empty());
    // The answer is not needed; the request is activity by the guest before the owner reads
    // last_seen_at.
    api.get("/api/todos/");
    auto accepted = owner.api().get("/api/shares/?category=" + std::to_string(group)).array()[0].as_object();
    EXPECT_EQ(text(accepted, "status"), "accepted");
    // The name comes from the account that claimed the link, not from the address the owner typed.
    EXPECT_EQ(text(accepted, "person"), "Lou Later");
    EXPECT_TRUE(accepted.at("invite_url").is_null());
    EXPECT_FALSE(text(accepted, "last_seen_at").empty());
}

// Two people try for the same invitation. One changes their account's address to the invited one
// and finds nothing; the other keeps their own address, opens the link while signed in and
// receives it.
TEST(Sharing, ChangingTheEmailToAWaitingAddressClaimsNothingButOpeningTheLinkSignedInDoes)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "private", "Pia");
    const auto group = makeGroup(owner.api(), "Private plans");
    const std::string address = uniqueName("absent") + "@example.com";
    auto waiting = share(owner.api(), address, "write", "category", group);
    const std::string inviteUrl = text(waiting, "invite_url");

    auto thief = newPerson(server, "thief");
    auto moved = thief.api().patch("/api/auth/me/", object{{"email", address}});
    // The change has to succeed, or the empty invitation list below would prove nothing.
    ASSERT_EQ(moved.status, 200) << describe(moved);
    EXPECT_TRUE(thief.api().get("/api/invitations/").array().empty());
    EXPECT_EQ(thief.api().get("/api/todos/?category=" + std::to_string(group)).status, 404);
    // Puts the old address back, so the invited address belongs to nobody when the link is opened.
    thief.api().patch("/api/auth/me/", object{{"email", thief.account.email}});

    // Whoever the owner gave the link to claims it by opening it signed in.
    auto friendly = newPerson(server, "friend");
    // getUrl goes through the signed-in client, so this plain page visit is what ties the
    // invitation to the account.
    auto opened = friendly.api().getUrl(inviteUrl);
    EXPECT_EQ(opened.status, 200);
    EXPECT_NE(opened.body.find("waits for you"), std::string::npos);
    auto invitations = friendly.api().get("/api/invitations/").array();
    ASSERT_EQ(invitations.size(), 1U);
    EXPECT_EQ(text(invitations[0].as_object(), "target_name"), "Private plans");
    EXPECT_TRUE(thief.api().get("/api/invitations/").array().empty());
}

// Shares one task with an address that has an account and one that has none, then holds both
// answers to the same checks. Otherwise an owner could find out who is registered by sending
// invitations.
TEST(Sharing, InvitingAnswersAlikeWhetherOrNotTheAddressHasAnAccount)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "prober");
    auto known = newPerson(server, "known", "Known Person");
    const auto task = makeTask(owner.api(), "Probe");
    auto toKnown = share(owner.api(), known.account.email, "read", "todo", task);
    auto toNobody = share(owner.api(), uniqueName("nobody") + "@example.com", "read", "todo", task);
    for (const auto *answer : {&toKnown, &toNobody}) {
        EXPECT_EQ(text(*answer, "status"), "waiting");
        EXPECT_TRUE(answer->at("person").is_null());
        EXPECT_FALSE(text(*answer, "invite_url").empty());
        // Comparing the number of fields catches an extra key that appears in only one of the two
        // answers.
        EXPECT_EQ(answer->size(), toKnown.size());
    }
    // The account that has the address still finds the invitation in the app, as before.
    auto invitations = known.api().get("/api/invitations/").array();
    ASSERT_EQ(invitations.size(), 1U);
    EXPECT_EQ(text(invitations[0].as_object(), "target_name"), "Probe");
}

// Declining is checked from both sides: the guest's invitations and the owner's share list are
// both empty afterwards.
TEST(Sharing, DecliningAnInvitationRemovesTheShare)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "decowner");
    auto guest = newPerson(server, "decguest");
    const auto task = makeTask(owner.api(), "Single task");
    auto made = share(owner.api(), guest.account.email, "read", "todo", task);
    EXPECT_EQ(text(made, "status"), "waiting");
    auto invitations = guest.api().get("/api/invitations/").array();
    ASSERT_EQ(invitations.size(), 1U);
    EXPECT_EQ(text(invitations[0].as_object(), "target_kind"), "task");
    EXPECT_EQ(text(invitations[0].as_object(), "target_name"), "Single task");
    const auto id = invitations[0].as_object().at("id").as_int64();
    EXPECT_EQ(guest.api().post("/api/invitations/" + std::to_string(id) + "/decline/", nullptr).status, 204);
    EXPECT_TRUE(guest.api().get("/api/invitations/").array().empty());
    EXPECT_TRUE(owner.api().get("/api/shares/?todo=" + std::to_string(task)).array().empty());
    // A declined invitation cannot be taken up later, even by someone who kept its id.
    EXPECT_EQ(guest.api().post("/api/invitations/" + std::to_string(id) + "/accept/", nullptr).status, 404);
    EXPECT_EQ(guest.api().get("/api/todos/" + std::to_string(task) + "/").status, 404);
}

// Only the task is shared, not the group around it, so the guest must learn neither the group's id
// nor its name, and their own group list stays empty.
TEST(Sharing, ATaskSharedAloneHidesTheOwnersGroup)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "taskowner");
    auto guest = newPerson(server, "taskguest");
    const auto group = makeGroup(owner.api(), "Secret project");
    const auto task = makeTask(owner.api(), "Shared alone", group);
    share(owner.api(), guest.account.email, "write", "todo", task);
    acceptAll(guest.api());
    auto seen = byId(guest.api().get("/api/todos/").array(), task);
    EXPECT_EQ(text(seen, "access"), "write");
    EXPECT_TRUE(seen.at("category").is_null());
    EXPECT_TRUE(seen.at("category_name").is_null());
    EXPECT_TRUE(guest.api().get("/api/categories/").array().empty());
    // The editor sends "no group" for a group it cannot see; the task keeps its group.
    auto edit = guest.api().patch("/api/todos/" + std::to_string(task) + "/", object{{"title", "Renamed"}, {"category", nullptr}});
    ASSERT_EQ(edit.status, 200) << describe(edit);
    auto asOwner = owner.api().get("/api/todos/" + std::to_string(task) + "/").object();
    // The null in the edit did not move the task, while the title sent in the same request was
    // saved.
    EXPECT_EQ(asOwner.at("category"), group);
    EXPECT_EQ(text(asOwner, "title"), "Renamed");
    EXPECT_EQ(asOwner.at("is_shared"), true);
}

// Covers bad input first, then what happens to an existing share when it is repeated, changed and
// removed.
TEST(Sharing, ShareRequestsAreChecked)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "checker");
    auto friendly = newPerson(server, "friendly");
    const auto group = makeGroup(owner.api(), "G");
    struct Case {
        object body;
        // The key that the 400 answer must contain, so each mistake is reported at the right
        // input.
        const char *field;
    };
    // In order: a malformed address, the owner's own address, an unknown access level, no target
    // at all, and a number where text belongs. A missing target is reported under "category",
    // although a task would have done as well.
    const Case cases[] = {
        {{{"email", "not an address"}, {"access", "read"}, {"category", group}}, "email"},
        {{{"email", owner.account.email}, {"access", "read"}, {"category", group}}, "email"},
        {{{"email", "a@example.com"}, {"access", "admin"}, {"category", group}}, "access"},
        {{{"email", "a@example.com"}, {"access", "read"}}, "category"},
        {{{"email", 7}, {"access", "read"}, {"category", group}}, "email"},
    };
    for (const auto &c : cases) {
        auto reply = owner.api().post("/api/shares/", c.body);
        ASSERT_EQ(reply.status, 400) << c.field << ": " << describe(reply);
        EXPECT_TRUE(reply.object().contains(c.field)) << describe(reply);
    }
    // A well-formed id that matches no group is 404, unlike the missing target above, which is
    // 400.
    EXPECT_EQ(owner.api().post("/api/shares/", object{{"email", "a@example.com"}, {"category", 99999999}}).status, 404);

    // Sharing again with the same person changes the access of the one share.
    auto first = share(owner.api(), friendly.account.email, "read", "category", group);
    // 200 in place of 201, together with the equal id below, shows that the existing share was
    // updated and no second one made.
    auto again = share(owner.api(), friendly.account.email, "write", "category", group, 200);
    EXPECT_EQ(again.at("id"), first.at("id"));
    EXPECT_EQ(text(again, "access"), "write");
    const std::string path = "/api/shares/" + std::to_string(first.at("id").as_int64()) + "/";
    auto changed = owner.api().patch(path, object{{"access", "read"}});
    EXPECT_EQ(text(changed.object(), "access"), "read");
    EXPECT_EQ(owner.api().patch(path, object{{"access", "all"}}).status, 400);
    EXPECT_EQ(owner.api().del(path).status, 204);
    // The guest never answered, so deleting the share also has to withdraw the waiting invitation.
    EXPECT_TRUE(friendly.api().get("/api/invitations/").array().empty());
}

// Takes one link through its life: created, viewed without an account, limited to open tasks,
// rotated and deleted. The group, a task and the owner all have names with angle brackets, so each
// place that prints one is tested for escaping.
TEST(PublicLinks, APublicPageShowsTheGroupEscapedCountsViewsAndDiesWhenRotatedOrOff)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "publisher", "Pub <Lisher>");
    const auto group = makeGroup(owner.api(), "Reading <list>");
    makeTask(owner.api(), "<script>alert(1)</script>", group);
    const auto done = makeTask(owner.api(), "Finished book", group);
    owner.api().patch("/api/todos/" + std::to_string(done) + "/", object{{"completed", true}});

    auto made = owner.api().post("/api/public-links/", object{{"category", group}});
    ASSERT_EQ(made.status, 201) << describe(made);
    auto link = made.object();
    EXPECT_EQ(link.at("is_active"), true);
    EXPECT_EQ(link.at("show_completed"), true);
    EXPECT_EQ(link.at("view_count"), 0);
    EXPECT_TRUE(link.at("last_viewed_at").is_null());
    const std::string url = text(link, "url");
    ASSERT_EQ(url.rfind(server.baseUrl() + "/p/", 0), 0U) << url;
    // A group has one link: asking again returns the first one with 200 instead of making another.
    auto again = owner.api().post("/api/public-links/", object{{"category", group}});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(idOf(again), idOf(made));

    // Never signed up, so it has only the URL to go by.
    TestClient anonymous(server.host(), server.port());
    auto page = anonymous.getUrl(url);
    ASSERT_EQ(page.status, 200);
    // No script tag may appear anywhere in the page. The next check is needed as well, because a
    // page that dropped the title altogether would pass this one.
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.body.find("Reading &lt;list&gt;"), std::string::npos);
    EXPECT_NE(page.body.find("Pub &lt;Lisher&gt;"), std::string::npos);
    EXPECT_NE(page.body.find("Finished book"), std::string::npos);
    EXPECT_NE(page.header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);

    const std::string q = "?category=" + std::to_string(group);
    auto listed = owner.api().get("/api/public-links/" + q).array();
    ASSERT_EQ(listed.size(), 1U);
    // The page has been fetched exactly once so far; listing the links through the API does not
    // count as a view.
    EXPECT_EQ(listed[0].as_object().at("view_count"), 1);
    EXPECT_FALSE(text(listed[0].as_object(), "last_viewed_at").empty());

    const std::string path = "/api/public-links/" + std::to_string(idOf(made)) + "/";
    auto hidden = owner.api().patch(path, object{{"show_completed", false}});
    EXPECT_EQ(hidden.object().at("show_completed"), false);
    // The same URL, without a new link: the setting acts on the next visit.
    EXPECT_EQ(anonymous.getUrl(url).body.find("Finished book"), std::string::npos);

    auto rotated = owner.api().post(path + "rotate/", nullptr);
    ASSERT_EQ(rotated.status, 200);
    const std::string newUrl = text(rotated.object(), "url");
    EXPECT_NE(newUrl, url);
    // Rotating must end the old URL at once while the new one works; the link keeps its id, so
    // path still fits for the deletion below.
    EXPECT_EQ(anonymous.getUrl(url).status, 404);
    EXPECT_EQ(anonymous.getUrl(newUrl).status, 200);

    EXPECT_EQ(owner.api().del(path).status, 204);
    EXPECT_EQ(anonymous.getUrl(newUrl).status, 404);
    EXPECT_TRUE(owner.api().get("/api/public-links/" + q).array().empty());
    // A token that never existed answers like one that was rotated away or deleted.
    EXPECT_EQ(anonymous.get("/p/not-a-real-token").status, 404);
}

// The second task belongs to the same owner but has no link, so its title on the page would mean
// the link shows more than its target.
TEST(PublicLinks, ATaskLinkShowsThatTaskOnly)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "tasklink");
    const auto task = makeTask(owner.api(), "Only me");
    makeTask(owner.api(), "Not me");
    auto made = owner.api().post("/api/public-links/", object{{"todo", task}});
    ASSERT_EQ(made.status, 201);
    TestClient anonymous(server.host(), server.port());
    auto page = anonymous.getUrl(text(made.object(), "url"));
    EXPECT_NE(page.body.find("Only me"), std::string::npos);
    EXPECT_EQ(page.body.find("Not me"), std::string::npos);
    EXPECT_EQ(owner.api().get("/api/public-links/?todo=" + std::to_string(task)).array().size(), 1U);
    EXPECT_EQ(owner.api().get("/api/public-links/").status, 400);
}

// Checks three things on one link to a finished task: what a page says when the owner gave no
// name, which requests count as views, and what remains once finished tasks are hidden.
TEST(PublicLinks, HeadIsNoViewAHiddenFinishedTaskStaysHiddenAndANamelessOwnerIsSomeone)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "nameless");
    const auto task = makeTask(owner.api(), "Finished alone");
    ASSERT_EQ(owner.api().patch("/api/todos/" + std::to_string(task) + "/", object{{"completed", true}}).status, 200);
    auto made = owner.api().post("/api/public-links/", object{{"todo", task}});
    ASSERT_EQ(made.status, 201);
    const auto linkId = idOf(made);
    const std::string url = text(made.object(), "url");
    TestClient anonymous(server.host(), server.port());

    auto page = anonymous.getUrl(url);
    EXPECT_NE(page.body.find("Finished alone"), std::string::npos);
    // newPerson was called without a name, so the page falls back to "Someone". The two checks
    // below make sure that it does not use the username or the address in its place.
    EXPECT_NE(page.body.find("Someone"), std::string::npos);
    EXPECT_EQ(page.body.find(owner.account.username), std::string::npos);
    EXPECT_EQ(page.body.find(owner.account.email), std::string::npos);

    httplib::Client raw(server.host(), server.port());
    auto head = raw.Head(url.substr(server.baseUrl().size()));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    auto links = owner.api().get("/api/public-links/?todo=" + std::to_string(task)).array();
    ASSERT_EQ(links.size(), 1U);
    // One GET and one HEAD have been made, and only the GET counts.
    EXPECT_EQ(links[0].as_object().at("view_count"), 1);

    ASSERT_EQ(owner.api().patch("/api/public-links/" + std::to_string(linkId) + "/", object{{"show_completed", false}})
                  .status,
              200);
    auto hidden = anonymous.getUrl(url);
    // The link stays valid although its only task is now hidden; the page loads without the title
    // and does not turn into a 404.
    EXPECT_EQ(hidden.status, 200);
    EXPECT_EQ(hidden.body.find("Finished alone"), std::string::npos);
}

// The writer has write access in two ways, to one task directly and to another through its group.
// Neither allows a change of group, while other edits go through.
TEST(Sharing, OnlyTheOwnerMovesATaskBetweenGroups)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "mover");
    auto writer = newPerson(server, "movewriter");
    const auto hiddenGroup = makeGroup(owner.api(), "Private");
    const auto sharedGroup = makeGroup(owner.api(), "Seen by others");
    const auto alone = makeTask(owner.api(), "Shared alone", hiddenGroup);
    const auto inShared = makeTask(owner.api(), "In the shared group", sharedGroup);
    share(owner.api(), writer.account.email, "write", "todo", alone);
    share(owner.api(), writer.account.email, "write", "category", sharedGroup);
    acceptAll(writer.api());

    struct Case {
        const char *what;
        std::int64_t task;
        // A json value and not an integer, so a case can also hold null for "no group".
        value category;
    };
    // The null is refused here because the writer can see the group and so really asks to take the
    // task out. A guest who cannot see the group may send the same null, and it is ignored.
    const Case refusals[] = {
        {"out of a private group into a shared one", alone, sharedGroup},
        {"out of a group the writer sees", inShared, nullptr},
    };
    for (const auto &c : refusals) {
        auto reply = writer.api().patch("/api/todos/" + std::to_string(c.task) + "/", object{{"category", c.category}});
        EXPECT_EQ(reply.status, 403) << c.what;
        EXPECT_FALSE(text(reply.object(), "detail").empty()) << c.what;
    }
    auto ownerView = owner.api().get("/api/todos/" + std::to_string(alone) + "/").object();
    // The refused request must not have moved the task anyway.
    EXPECT_EQ(ownerView.at("category"), hiddenGroup);

    // Edits that leave the group as it is still work.
    auto kept = writer.api().patch("/api/todos/" + std::to_string(inShared) + "/",
                                   object{{"title", "Renamed"}, {"category", sharedGroup}});
    // Naming the group the task is already in is no move, so the writer's new title is accepted.
    EXPECT_EQ(kept.status, 200) << describe(kept);
    // The same move that the writer was refused, now made by the owner.
    auto moved = owner.api().patch("/api/todos/" + std::to_string(alone) + "/", object{{"category", sharedGroup}});
    EXPECT_EQ(moved.status, 200) << describe(moved);
}

} // namespace
} // namespace orvel::servertest
