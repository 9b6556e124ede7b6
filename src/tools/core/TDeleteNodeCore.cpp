/*
 * Deletes one node of a Firebase database after local checks, a confirmation and a sign-in, in
 * that order, so that each step can end the run before anything later is sent. Prefill splits the
 * stored settings between the boxes it returns and the password it keeps in the object; Delete
 * falls back on that password, so Prefill has to run first when the password box may be empty.
 */
#include "tools/core/TDeleteNodeCore.h"

#include "endpoints/core/FirebaseSettings.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

TDeleteNodeCore::Boxes TDeleteNodeCore::Prefill(const QString& config, ProjectLink* project)
{
    Boxes b;
    // Cleared before the early return, so that a call with an empty config does not leave an
    // earlier destination's password for Delete.
    m_storedPassword.clear();
    if (config.isEmpty())
        return b;
    const FirebaseSettings s = FirebaseSettings::parse(config, project);
    QString* const boxes[] = { &b.apiKey, &b.databaseUrl, &b.node, &b.email };
    const QString values[] = { s.apiKey, s.databaseUrl, s.root, s.email };
    // With two fields read, only the API key and the database address are filled; the other boxes
    // stay empty.
    for (int i = 0; i < 4 && i < s.fieldsRead; ++i)
        *boxes[i] = values[i];
    m_storedPassword = s.password;
    return b;
}

TDeleteNodeCore::Outcome TDeleteNodeCore::Delete(
    const Boxes& boxes, const QString& password, QStringList& lines)
{
    const FirebaseNodePath node = FirebaseNodePath::fromText(boxes.node.trimmed());
    if (node.isRoot()) {
        plat::Ui::instance().warn(plat::txt("TDeleteNodeDlg_EmptyNode",
            "Indicare il nodo da eliminare: la radice del database non si elimina da qui."));
        return Outcome::EmptyNode;
    }
    // A path that could never be sent is told before the question and the sign-in.
    QString why;
    if (!node.isValid(&why)) {
        plat::Ui::instance().error(plat::txt("TDeleteNodeDlg_BadNode", "Nodo \"%1\" non valido: %2")
                                       .arg(node.toText(), why));
        return Outcome::InvalidNode;
    }
    // Any answer other than Yes cancels, and the connection is set up only after this point.
    if (plat::Ui::instance().confirm(
            plat::txt("TDeleteNodeDlg_AskDelete",
                "Eliminare il nodo \"%1\" e tutto il suo contenuto dal database %2?")
                .arg(node.toText(), boxes.databaseUrl),
            plat::Ui::Answer::No)
        != plat::Ui::Answer::Yes)
        return Outcome::Cancelled;
    FirebaseDB1.ApiKey = boxes.apiKey;
    FirebaseDB1.DatabaseURL = boxes.databaseUrl;
    bool ok = false;
    const QString signIn = FirebaseDB1.SignInWithEmailAndPassword(
        boxes.email, password.isEmpty() ? m_storedPassword : password, {}, &ok);
    // The text returned by the sign-in is shown only when it failed.
    if (!ok) {
        lines << signIn;
        return Outcome::SignInFailed;
    }
    // The identity token is a credential: the line says only that the sign-in worked.
    lines << plat::txt("TDeleteNodeDlg_SignedIn", "Accesso riuscito");
    const QString result = FirebaseDB1.DeleteNode(node, {}, &ok);
    lines << result;
    return ok ? Outcome::Deleted : Outcome::DeleteFailed;
}
