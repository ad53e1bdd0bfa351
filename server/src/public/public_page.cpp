// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "public/public_page.h"

#include "core/text.h"

namespace orvel::server {
namespace {

// Builds complete HTML pages as strings: a task list, an invitation and a notice for an inactive
// link. Each page function assembles a body and passes it to document, which adds the head, this
// inline style and the footer. Escaping is split between them: document escapes the title but
// inserts the body as it is, so user text must be escaped while the body is put together.
constexpr const char *style = R"css(
body{font-family:Roboto,system-ui,sans-serif;background:#f6f7fb;color:#0f1222;margin:0;padding:32px 16px}
main{max-width:640px;margin:0 auto}
h1{font-size:26px;margin:0 0 4px}
.by{color:#6b7280;margin:0 0 24px}
ul{list-style:none;padding:0;margin:0}
li{background:#fff;border:1px solid #e7e9f0;border-radius:10px;padding:12px 14px;margin-bottom:8px}
.title{font-weight:600}
.done .title{text-decoration:line-through;color:#9aa1ad}
.meta{color:#6b7280;font-size:13px;margin-top:4px}
.notes{white-space:pre-wrap;margin-top:6px;font-size:14px}
.empty{color:#6b7280}
footer{color:#9aa1ad;font-size:12px;margin-top:24px}
)css";

// Pass the title as plain text, since an already escaped one would be escaped twice. The body is
// taken as finished HTML.
std::string document(const std::string &title, const std::string &body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<meta name=\"robots\" content=\"noindex\"><title>"
           + htmlEscape(title) + "</title><style>" + style + "</style></head><body><main>" + body
           + "<footer>Shared read-only with orvel.</footer></main></body></html>\n";
}

// The meta line grows from the parts that are present, for example "High priority · due 2026-03-05
// 14:30 · Errands · done".
std::string taskItem(const PublicTask &task, bool showGroup)
{
    std::string meta = htmlEscape(task.priorityLabel) + " priority";
    if (task.dueDate) {
        meta += " · due " + htmlEscape(*task.dueDate);
        if (task.dueTime) {
            // Cuts "14:30:00" to "14:30". A time is shown only beside a date.
            meta += " " + htmlEscape(task.dueTime->substr(0, 5));
        }
    }
    if (showGroup && !task.groupName.empty()) {
        meta += " · " + htmlEscape(task.groupName);
    }
    if (task.completed) {
        meta += " · done";
    }
    std::string out = std::string("<li") + (task.completed ? " class=\"done\"" : "") + "><div class=\"title\">"
                      + htmlEscape(task.title) + "</div><div class=\"meta\">" + meta + "</div>";
    // The notes style uses pre-wrap, so line breaks in the text show without being turned into
    // markup.
    if (!task.notes.empty()) {
        out += "<div class=\"notes\">" + htmlEscape(task.notes) + "</div>";
    }
    return out + "</li>";
}

} // namespace

std::string renderPublicPage(const PublicPageModel &page)
{
    std::string body = "<h1>" + htmlEscape(page.title) + "</h1><p class=\"by\">Shared by "
                       + htmlEscape(page.ownerName) + "</p>";
    if (page.tasks.empty()) {
        body += "<p class=\"empty\">Nothing to show.</p>";
    } else {
        body += "<ul>";
        for (const auto &task : page.tasks) {
            body += taskItem(task, page.isGroup);
        }
        body += "</ul>";
    }
    return document(page.title, body);
}

std::string renderInvitePage(const std::string &ownerName, const std::string &targetName, bool isGroup, bool claimed)
{
    std::string body = "<h1>You are invited</h1><p class=\"by\">" + htmlEscape(ownerName) + " shared the "
                       + (isGroup ? "list " : "task ") + "<strong>" + htmlEscape(targetName) + "</strong> with you.</p>";
    // Only this paragraph depends on `claimed`: the visitor is either told that the invitation is
    // waiting or how to claim it.
    body += claimed ? "<p>The invitation now waits for you in your task list.</p>"
                    : "<p>Open this link in the orvel app while signed in, or sign up there with it. The invitation "
                      "then waits for you in your task list.</p>";
    return document("Invitation", body);
}

std::string renderGonePage()
{
    return document("Link not active", "<h1>This link is not active</h1><p class=\"by\">The owner switched it off "
                                       "or replaced it with a new one.</p>");
}

const char *publicPageSecurityPolicy()
{
    // The pages carry their CSS in a style element, which 'unsafe-inline' permits. Scripts, images
    // and fonts fall under default-src 'none', so adding one to a page also means changing this
    // policy.
    return "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
}

} // namespace orvel::server
