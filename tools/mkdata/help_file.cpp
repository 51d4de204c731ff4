// The help file: every page of the interface's topic table, written by the
// interface's own writer and read back through the help screen's reader.
#include "builder.h"
#include "ui/services.h"

int BuildHelpFile()
{
    if (!WriteHelpFile(HelpFilePath))
        return BuilderFail("could not write %s", HelpFilePath);
    for (int topic = 1; topic < HelpTopicCount; ++topic) {
        TextPage page;
        if (!ReadHelpPage(page, GetHelpTopic(topic).name) || CountTextPageLines(page) == 0)
            return BuilderFail("the help page \"%s\" does not read back", GetHelpTopic(topic).name);
    }
    return 1;
}
