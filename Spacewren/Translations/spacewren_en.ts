<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AppSection</name>
    <message>
        <source>Overview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What fills your disk and what you can safely clear.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autopilot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clears caches, logs and build files on its own when space runs low, only what nothing has touched for hours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System junk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caches, logs and temporary files that apps rebuild on their own. Safe to clear any time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Sidebar section: the macOS Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files you threw away keep using space until the Trash is emptied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Big files you haven&apos;t opened in a long time. Check each one: these are yours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicates</source>
        <comment>Sidebar section: identical copies of files</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identical copies in Documents, Downloads, Desktop and your media folders. One copy of each always stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders</source>
        <comment>Sidebar section: browse folders by size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything in your home folder, largest first. Open a folder to see what fills it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk images and installers left in Downloads after the app was installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Developer</source>
        <comment>Sidebar section: developer build files</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build products and package caches. They come back on the next build or install.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulators</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iOS simulators and their runtimes. Old devices and runtimes you no longer build for take gigabytes each.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iCloud &amp; backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iPhone backups, iCloud Drive files kept on this Mac, and big Messages attachments.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What macOS counts as System data, part by part, and what you can do about each.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uninstaller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove an app together with the settings and caches it leaves behind.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leftovers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings and caches of apps that are no longer on this Mac.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <comment>Sidebar section: log of removed files</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything Spacewren removed. Things in the Trash can be put back from here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alerts, folders to search, and things Spacewren never touches.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KeepListNotice</name>
    <message>
        <source>Spacewren couldn&apos;t save your list of protected items, so it won&apos;t remove anything. Add or remove a protected folder in Settings › Advanced to try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren can&apos;t read your list of protected items, so it won&apos;t remove anything. Add a protected folder in Settings › Advanced to start a new list; the old one was saved as keep.json.broken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren can&apos;t read your list of protected items, so it won&apos;t remove anything, and it couldn&apos;t save a copy of the old list. Add a protected folder in Settings › Advanced to start a new list; the old one is kept until a copy can be made.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KindTexts</name>
    <message numerus="yes">
        <source>Used %n days ago</source>
        <comment>Last used; plural variants by day count</comment>
        <translation>
            <numerusform>Used %n day ago</numerusform>
            <numerusform>Used %n days ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RelativeDate</name>
    <message numerus="yes">
        <source>%n years ago</source>
        <translation>
            <numerusform>%n year ago</numerusform>
            <numerusform>%n years ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n years</source>
        <translation>
            <numerusform>in %n year</numerusform>
            <numerusform>in %n years</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n months ago</source>
        <translation>
            <numerusform>%n month ago</numerusform>
            <numerusform>%n months ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n months</source>
        <translation>
            <numerusform>in %n month</numerusform>
            <numerusform>in %n months</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n weeks ago</source>
        <translation>
            <numerusform>%n week ago</numerusform>
            <numerusform>%n weeks ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n weeks</source>
        <translation>
            <numerusform>in %n week</numerusform>
            <numerusform>in %n weeks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n days ago</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n days</source>
        <translation>
            <numerusform>in %n day</numerusform>
            <numerusform>in %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hours ago</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n hours</source>
        <translation>
            <numerusform>in %n hour</numerusform>
            <numerusform>in %n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minutes ago</source>
        <translation>
            <numerusform>%n minute ago</numerusform>
            <numerusform>%n minutes ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n minutes</source>
        <translation>
            <numerusform>in %n minute</numerusform>
            <numerusform>in %n minutes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RemovalReasonText</name>
    <message>
        <source>Skipped: outside the folders Spacewren cleans</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped: protected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped: in your Always keep list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped: open in another app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped: already gone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped: changed since the scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped: safety check couldn&apos;t run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped: belongs to another user</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SoftwareUpdater</name>
    <message>
        <source>The update feed is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The download stalled: the update server sent nothing for %n seconds, so it was stopped.</source>
        <comment>Update download error; the count is the seconds of silence</comment>
        <translation>
            <numerusform>The download stalled: the update server sent nothing for %n second, so it was stopped.</numerusform>
            <numerusform>The download stalled: the update server sent nothing for %n seconds, so it was stopped.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Spacewren</name>
    <message>
        <source>Large files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicates</source>
        <comment>Sidebar section: identical copies of files</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t remove: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped: %1 is running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App caches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temporary files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Developer</source>
        <comment>Cleanup group title: build folders and package caches</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AI models</source>
        <comment>Cleanup group title: local Ollama, LM Studio and Hugging Face models</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App leftovers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Cleanup group title: the Finder Trash (noun)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rebuilds itself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next build is slower</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t be rebuilt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Branch is kept</source>
        <comment>Rebuild cost of a finished git worktree</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used %1</source>
        <comment>Last used; placeholder is a month and year</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Developer</source>
        <comment>Disk usage category: developer files</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Disk usage category: the macOS Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren reads every folder your user account can read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders your account can&apos;t read stay closed, and their sizes show as unknown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In your Always keep list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outside the folders Spacewren cleans</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linux has no Full Disk Access switch and no list of allowed apps.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Belongs to another user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the folder $%1 names · goes to the Trash</source>
        <comment>Note on an item found in a folder a login variable chose; placeholder is the variable&apos;s name</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::AccessRequiredState</name>
    <message>
        <source>Turn on Full Disk Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn On Full Disk Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One switch in System Settings. Spacewren notices on its own, no restart needed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::AccessStep</name>
    <message>
        <source>Waiting for the switch in System Settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not turned on yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue without</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren still works, but sees less and macOS asks about each protected folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linux hides no folder of yours from the apps you run: Spacewren sees what your user account can read. Spacewren reads sizes; nothing leaves your Mac.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No list to add me to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren app icon. There is no access list to add it to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing to turn on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access is on.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::AdvancedSettings</name>
    <message>
        <source>Always</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protected folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren never removes anything inside these, even when it sits next to caches. Autopilot follows the same list. Items with a lock always stay protected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your own protected folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add anything Spacewren must never remove: a browser profile tool, a game library, a project. You can also right-click any item and choose Always keep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n protections off</source>
        <comment>Plural variants by count of disabled protections</comment>
        <translation>
            <numerusform>%n protection off</numerusform>
            <numerusform>%n protections off</numerusform>
        </translation>
    </message>
    <message>
        <source>Stop protecting %1?</source>
        <comment>Dialog title; placeholder is a protection name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren may then suggest removing files inside %1. %2</source>
        <comment>First placeholder is a list of folder paths, second explains the protection</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide</source>
        <comment>Collapses the protected folders list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <comment>Expands the protected folders list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide advanced settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show advanced settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn off protection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep protected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop protecting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop protecting </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add folder or file…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protect</source>
        <comment>Open panel confirm button: protect the chosen items</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose folders or files Spacewren must never remove.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::AppModel</name>
    <message>
        <source>Autopilot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for idle files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autopilot found nothing idle to clean.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put back %1.</source>
        <comment>Notice after restoring an item from the Trash; the item&apos;s name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t put it back. Finder can: open the Trash and choose Put Back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uninstalling %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n items were left alone because they are in use or protected.</source>
        <translation>
            <numerusform>%n item was left alone because it is in use or protected.</numerusform>
            <numerusform>%n items were left alone because they are in use or protected.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n items were not removed because you stopped the cleanup.</source>
        <comment>Notice after the user stopped a cleanup; an item count</comment>
        <translation>
            <numerusform>%n item was not removed because you stopped the cleanup.</numerusform>
            <numerusform>%n items were not removed because you stopped the cleanup.</numerusform>
        </translation>
    </message>
    <message>
        <source>Clearing caches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finder couldn&apos;t open the Trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not removed: you stopped the cleanup</source>
        <comment>Cleanup report: item untouched because Stop was pressed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moving to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t remove</source>
        <comment>History status: removal failed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped.</source>
        <comment>Notice after the user stopped a cleanup</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freed %1 on disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n log entries could not be written.</source>
        <translation>
            <numerusform>%n log entry could not be written.</numerusform>
            <numerusform>%n log entries could not be written.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing was removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calculating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scan stopped: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren can see every folder it measures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some folders are closed, so sizes are lower than they are. Click to grant access.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> free, enough room for updates and swap.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only %1 free. macOS slows down and updates fail when the disk is this full. Click to see junk you can remove.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk health</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk reports no hardware problems (SMART: Verified).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk reports it is failing (SMART). Back up now and plan to replace it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Machine isn&apos;t set up. Click to choose a backup disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last Time Machine backup was %1. Click to open Time Machine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Time Machine backup: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted %1 from the Trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emptying the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Settings</source>
        <comment>Button next to the notice: open the Automation privacy list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History couldn&apos;t record it.</source>
        <comment>Appended after emptying the Trash when the History log write failed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait for the scan to finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan stopped. Sizes so far are shown; rescan for the full picture.</source>
        <comment>Notice after the user stopped a scan</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping</source>
        <comment>Status while a cleanup finishes its current step</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Moved %1 to the Trash. Spacewren deletes it for good after %n days.</source>
        <comment>Notice; first placeholder is a byte size, second a number of days (plural variants)</comment>
        <translation>
            <numerusform>Moved %1 to the Trash. Spacewren deletes it for good after %n day.</numerusform>
            <numerusform>Moved %1 to the Trash. Spacewren deletes it for good after %n days.</numerusform>
        </translation>
    </message>
    <message>
        <source>Moved %1 to the Trash; empty it to get the space back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete now</source>
        <comment>Button next to the notice: delete what was just moved to the Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren couldn&apos;t read its settings, so every setting is back to its default, and it couldn&apos;t save a copy of the old ones.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren couldn&apos;t read its settings, so every setting is back to its default; the old ones were saved as %1.</source>
        <comment>Notice at start-up; the file name of the copy</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free space grew by %1.</source>
        <comment>Notice after a cleanup, when free space grew by more than what was deleted; a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup state is unknown: Spacewren can&apos;t read it on this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was deleted: those items are no longer in the Trash, or could not be deleted.</source>
        <comment>Notice after Delete now found none of the items it was to delete</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uninstalled %1.</source>
        <comment>Notice and cleanup report after uninstalling; the app&apos;s name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Trash couldn&apos;t be emptied: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::AutopilotPage</name>
    <message>
        <source>Run now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clean automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Works while Spacewren or its menu bar item is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When</source>
        <extracomment>Autopilot section header: conditions that trigger a run</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free space drops below</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>And on a schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What</source>
        <extracomment>Autopilot section header: what gets cleaned</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caches, logs and temporary files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build folders and package caches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only if untouched for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never touched</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your documents, photos, downloads and large files: those always wait for you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Anything a running app has open, and folders changed within the idle time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything under Always keep in Settings, plus browser profiles and app data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <extracomment>Autopilot state headline</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>Schedule chip: no schedule</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 freed on disk so far</source>
        <extracomment>Placeholder is a byte size, e.g. 3.2 GB</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hasn&apos;t run yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last run %1: nothing was freed.</source>
        <extracomment>%1 is a relative time, e.g. &quot;2 hours ago&quot;</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last run %1: %2 freed on disk.</source>
        <extracomment>%1 is a relative time, e.g. &quot;2 hours ago&quot;; %2 is a byte size, e.g. 3.2 GB</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GB</source>
        <extracomment>Free-space threshold in gigabytes</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daily</source>
        <extracomment>Schedule chip</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every %1 h</source>
        <extracomment>Schedule chip, hours; keep short</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A day</source>
        <extracomment>Idle time chip</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <extracomment>Idle time chip in hours; keep short</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::BrandLabel</name>
    <message>
        <source>Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::CandidateRow</name>
    <message>
        <source>Reveal in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always keep</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::CandidatesPage</name>
    <message>
        <source>Move to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete %1</source>
        <comment>Button; placeholder is a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1 (%2 deleted for good)</source>
        <comment>Button when part of the selection skips the Trash; both placeholders are byte sizes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move %1 to Trash</source>
        <comment>Button; placeholder is a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for system junk…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for installers…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for developer files…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for leftovers…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These belong to apps you removed. Check them: some apps keep settings you may want.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full mode: everything is deleted right away, without the Trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These rebuild on their own, so they are deleted right away and the space comes back at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything goes to the Trash, so you can put it back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing found</source>
        <comment>Section headline when the scan found nothing</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measuring…</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n items · nothing selected</source>
        <comment>Plural variants by item count</comment>
        <translation>
            <numerusform>%n item · nothing selected</numerusform>
            <numerusform>%n items · nothing selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n items · %1 selected</source>
        <comment>Plural variants by item count; second placeholder is a byte size</comment>
        <translation>
            <numerusform>%n item · %1 selected</numerusform>
            <numerusform>%n items · %1 selected</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to clear here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caches, logs and build files are deleted right away; everything else goes to the Trash.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::CheckBox</name>
    <message>
        <source>checked</source>
        <comment>Check box accessibility value</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unchecked</source>
        <comment>Check box accessibility value</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mixed</source>
        <comment>Check box accessibility value: partly selected</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::CleanupItemList</name>
    <message>
        <source>Deleted</source>
        <comment>Cleanup report row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the Trash</source>
        <comment>Cleanup report row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n removed</source>
        <comment>Cleanup report toggle; an item count</comment>
        <translation>
            <numerusform>%n removed</numerusform>
            <numerusform>%n removed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n left alone</source>
        <comment>Cleanup report toggle; an item count</comment>
        <translation>
            <numerusform>%n left alone</numerusform>
            <numerusform>%n left alone</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Spacewren::CleanupSummarySheet</name>
    <message>
        <source>Freed on disk</source>
        <comment>Cleanup summary: label above the big number</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free before: %1</source>
        <comment>Cleanup summary; a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free now: %1</source>
        <comment>Cleanup summary; a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also moved %1 to the Trash. That space comes back once the Trash is emptied.</source>
        <comment>Cleanup summary; a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n items were left alone</source>
        <comment>Cleanup report title; plural variants by item count</comment>
        <translation>
            <numerusform>%n item was left alone</numerusform>
            <numerusform>%n items were left alone</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest, %1, went to the Trash.</source>
        <comment>Cleanup report subtitle; a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New milestone: %1</source>
        <comment>Cleanup summary plaque; a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 freed with Spacewren so far</source>
        <comment>Cleanup summary plaque; a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rest went: %1 deleted for good, %2 moved to the Trash.</source>
        <comment>Cleanup report subtitle; two byte sizes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rest, %1, was deleted for good.</source>
        <comment>Cleanup report subtitle; a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::CloudPage</name>
    <message>
        <source>Measuring…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backed up %1</source>
        <extracomment>%1 is a date with day, abbreviated month and year</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n backups</source>
        <translation>
            <numerusform>%n backup</numerusform>
            <numerusform>%n backups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n iCloud downloads</source>
        <translation>
            <numerusform>%n iCloud download</numerusform>
            <numerusform>%n iCloud downloads</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n attachments</source>
        <translation>
            <numerusform>%n attachment</numerusform>
            <numerusform>%n attachments</numerusform>
        </translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move %1 to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1 of downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Move %n device backups to the Trash?</source>
        <translation>
            <numerusform>Move %n device backup to the Trash?</numerusform>
            <numerusform>Move %n device backups to the Trash?</numerusform>
        </translation>
    </message>
    <message>
        <source>Remove %1 of iCloud downloads from this Mac?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removed %1 of downloads. The files are still in iCloud Drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n items were left alone because they are in use or protected.</source>
        <translation>
            <numerusform>%n item was left alone because it is in use or protected.</numerusform>
            <numerusform>%n items were left alone because they are in use or protected.</numerusform>
        </translation>
    </message>
    <message>
        <source>If this is the only backup of a device, back it up again first: in iCloud or by connecting it to this Mac.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The files stay in iCloud Drive and download again when you open them. Files you keep or have open are left alone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moving backups to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing here is selected for you. Backups go to the Trash; iCloud files stay in iCloud.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking at backups and iCloud Drive…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No device backups, iCloud downloads or big attachments on this Mac.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS didn&apos;t let Spacewren open the iPhone and iPad backups folder. Turn on Full Disk Access to see them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn On Full Disk Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iPhone and iPad backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Made when a device synced with this Mac. Keep the newest one of each device you still use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iCloud Drive files on this Mac</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already safe in iCloud. Removing the download frees the space; the file stays in iCloud Drive and downloads again when you open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Messages and Mail attachments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shown so you know what&apos;s there. Delete them inside Messages or Mail, so conversations don&apos;t point at missing files.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::DBusNotificationCenter</name>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::DuplicateCard</name>
    <message numerus="yes">
        <source>%n copies · %1 each</source>
        <comment>Plural variants by copy count; second placeholder is a byte size</comment>
        <translation>
            <numerusform>%n copy · %1 each</numerusform>
            <numerusform>%n copies · %1 each</numerusform>
        </translation>
    </message>
    <message>
        <source>Stays</source>
        <comment>Label on the copy of a duplicate that is kept</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shares space</source>
        <comment>Label on a partial APFS clone: removing it frees less than its size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reveal in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always keep</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::DuplicateSearch</name>
    <message>
        <source>Moving copies to the Trash</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::DuplicatesPage</name>
    <message>
        <source>Copies are compared byte for byte. Hard links and APFS clones aren&apos;t counted: removing them frees nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comparing files…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren compares files of 1 MB or more by content, not by name. Project folders and app libraries are left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find duplicates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No duplicate files of 1 MB or more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n more sets · %1</source>
        <comment>Plural variants by set count; second placeholder is a byte size</comment>
        <translation>
            <numerusform>%n more set · %1</numerusform>
            <numerusform>%n more sets · %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Measuring…</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sets of copies · %1 selected</source>
        <comment>Plural variants by set count; second placeholder is a byte size</comment>
        <translation>
            <numerusform>%n set of copies · %1 selected</numerusform>
            <numerusform>%n sets of copies · %1 selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n copies to Trash</source>
        <comment>Plural variants by copy count</comment>
        <translation>
            <numerusform>Move %n copy to Trash</numerusform>
            <numerusform>Move %n copies to Trash</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Spacewren::EmptyTrashDialog</name>
    <message>
        <source>Empty %1 from the Trash?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::EmptyTrashPrompt</name>
    <message>
        <source>Empty Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything in the Trash is deleted for good. This can&apos;t be undone.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::FileChooser</name>
    <message>
        <source>Enclosing Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::FolderRow</name>
    <message>
        <source>Modified %1</source>
        <comment>Folder row subtitle; placeholder is a date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grew since %1</source>
        <comment>Tooltip on a folder&apos;s growth badge; placeholder is a date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS didn&apos;t let Spacewren open this. Full Disk Access shows its size.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reveal in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always keep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::FolderTreemap</name>
    <message numerus="yes">
        <source>%n more items · %1</source>
        <comment>Plural variants by item count; second placeholder is a byte size</comment>
        <translation>
            <numerusform>%n more item · %1</numerusform>
            <numerusform>%n more items · %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reveal in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always keep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::FoldersPage</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search this folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List</source>
        <comment>Folders view switch: rows</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map</source>
        <comment>Folders view switch: treemap of sizes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measure again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <comment>Folder filter: every item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders</source>
        <comment>Sidebar section: browse folders by size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apps</source>
        <comment>Folder filter: application bundles</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move %1 to the Trash?</source>
        <comment>File or folder name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can put it back from the Trash or from History.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moving to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n items are locked by macOS privacy protection, so their size is unknown.</source>
        <comment>Plural variants by item count</comment>
        <translation>
            <numerusform>%n item is locked by macOS privacy protection, so its size is unknown.</numerusform>
            <numerusform>%n items are locked by macOS privacy protection, so their size is unknown.</numerusform>
        </translation>
    </message>
    <message>
        <source>Open a folder to see what&apos;s inside. Sizes count what each item takes on disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measuring…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking inside…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS didn&apos;t let Spacewren open this folder. With access Spacewren can measure it and everything inside.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS didn&apos;t let Spacewren open this folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing here, or macOS keeps this folder closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing here matches.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::FreedProgressCard</name>
    <message>
        <source>Freed all time</source>
        <comment>History progress: label above the lifetime total</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 16 weeks</source>
        <comment>History progress: label above the weekly chart</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>since %1</source>
        <comment>History progress: under the lifetime total; a date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This week: %1</source>
        <comment>History progress: bytes freed in the current week</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::HeaderView</name>
    <message>
        <source>%1 of %2 used</source>
        <comment>Disk header: first placeholder is the used size (large), second the disk size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>Button: stop the scan or the cleanup in progress</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop (⌘.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measure the disk again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 available, %2 held back by the file system</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::HistoryPage</name>
    <message>
        <source>Nothing removed yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show older</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put back works until the Trash is emptied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <comment>History day header</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yesterday</source>
        <comment>History day header</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n moved</source>
        <comment>History summary; plural variants for both counts</comment>
        <translation>
            <numerusform>%n moved</numerusform>
            <numerusform>%n moved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n entries in total</source>
        <comment>History summary; plural variants for both counts</comment>
        <translation>
            <numerusform>%n entry in total</numerusform>
            <numerusform>%n entries in total</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>History summary: moved count, then all entries</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::HistoryRow</name>
    <message>
        <source>Put back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move it from the Trash back to where it was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left alone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download removed, still in iCloud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emptied the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <comment>History row detail: status, then the path</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted right away, not kept in the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Partly deleted, %1 left</source>
        <comment>History status: a deletion cut short; the size left</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Partly deleted</source>
        <comment>History status: a deletion cut short</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put back %1</source>
        <comment>Trash row button, accessibility; the item&apos;s name</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::LargeFilesPage</name>
    <message>
        <source>Size</source>
        <comment>Sort order chip: by file size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last opened</source>
        <comment>Sort order chip: by last-opened date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measuring…</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n files · nothing selected</source>
        <comment>Plural variants by file count</comment>
        <translation>
            <numerusform>%n file · nothing selected</numerusform>
            <numerusform>%n files · nothing selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files · %1 selected</source>
        <comment>Plural variants by file count; second placeholder is a byte size</comment>
        <translation>
            <numerusform>%n file · %1 selected</numerusform>
            <numerusform>%n files · %1 selected</numerusform>
        </translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check each file before you remove it. These are your files, not caches.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for large files…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No large files you&apos;ve forgotten about.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::LegendCell</name>
    <message>
        <source>Some folders inside were closed to Spacewren, so the real size is larger. Full Disk Access opens them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS didn&apos;t let Spacewren open this folder. Turn on Full Disk Access to measure it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::LowSpaceNotifier</name>
    <message>
        <source>Your disk is almost full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 left. Open Spacewren to see what you can clear.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your disk is filling up fast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About %1 an hour is going. Open Spacewren to see what is growing.</source>
        <comment>Notification; placeholder is a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::MainView</name>
    <message numerus="yes">
        <source>Delete %n items (%1) for good?</source>
        <comment>Full mode confirmation; plural variants by item count, then a byte size</comment>
        <translation>
            <numerusform>Delete %n item (%1) for good?</numerusform>
            <numerusform>Delete %n items (%1) for good?</numerusform>
        </translation>
    </message>
    <message>
        <source>Full mode skips the Trash, and these don&apos;t rebuild on their own. This can&apos;t be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete permanently</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::MainWindow</name>
    <message>
        <source>Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Welcome…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::MenuBarExtra</name>
    <message>
        <source>Open Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Disk Summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 free</source>
        <extracomment>The tray icon&apos;s tooltip: the free space of the startup disk, e.g. &quot;59.2 GB free&quot;</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::MenuBarView</name>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autopilot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Healthy</source>
        <comment>Disk status chip: enough free space</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <comment>Autopilot is turned off</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On, hasn&apos;t run yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On · ran %1</source>
        <comment>Autopilot is on; placeholder is a relative date such as &quot;2 hours ago&quot;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clean</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Opens the Trash in Finder</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>free of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanned %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not scanned yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::MilestoneBadge</name>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation>
            <numerusform>%n byte</numerusform>
            <numerusform>%n bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 freed: reached</source>
        <comment>Milestone badge, accessibility</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 freed: not yet</source>
        <comment>Milestone badge, accessibility</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::MoreRowsNote</name>
    <message numerus="yes">
        <source>%n more items · %1</source>
        <comment>Plural variants by item count; second placeholder is a byte size</comment>
        <translation>
            <numerusform>%n more item · %1</numerusform>
            <numerusform>%n more items · %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Spacewren::OnboardingFlow</name>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan my Mac</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::OnboardingFooter</name>
    <message>
        <source>Skip intro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::OpenTrashInFinder</name>
    <message>
        <source>Finder couldn&apos;t open the Trash.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::PixelBarView</name>
    <message>
        <source>Disk usage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free space</source>
        <extracomment>Disk bar hover label for the unused part of the disk</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>Accessibility: a disk category and its size, e.g. Photos 12 GB</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 used, %3 free.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 used, %3 free, %4 held back by the file system.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::PixelDots</name>
    <message>
        <source>Measuring</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::PrivacySettings</name>
    <message>
        <source>Linux has no Automation list. Spacewren empties and measures the Trash itself, without asking another application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linux has no Full Disk Access list. Spacewren can already read every folder your user account can read; there is nothing to grant.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::QuickTile</name>
    <message>
        <source>Allow access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing found</source>
        <comment>Overview tile: the scan found nothing for this section</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::ReadyStep</name>
    <message>
        <source>Spacewren also sits in the menu bar, so free space is one glance away. Quit it there and it is fully closed: no helpers keep running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready for the first scan.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It takes a minute or two. Nothing is removed until you choose it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop shows no tray icons, so Spacewren lives in its window. Quit it and it is fully closed: no helpers keep running.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::RecommendationCard</name>
    <message>
        <source>All clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for things you can clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some folders were closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 can go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your Mac looks tidy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measuring every folder in your home. This takes about a minute.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn On Full Disk Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan stopped</source>
        <comment>Card eyebrow after a scan that did not finish</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scan stopped before it finished.</source>
        <comment>Empty state after a failed scan</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A recommendation needs the full scan.</source>
        <comment>Card detail after a scan that did not finish</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <comment>Button: start the scan again</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::RelativeDate</name>
    <message>
        <source>now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tomorrow</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::SafetyStep</name>
    <message>
        <source>macOS, keychains and keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mail and Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iCloud Drive and cloud folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iPhone and iPad backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos libraries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Claude, Codex and other AI tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xcode Archives and toolchains</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser profiles and logins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your data stays yours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some folders are off limits, even next to caches.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other cleaners have removed chat history, AI memory and printer setups because they sat near junk. Spacewren skips these on every scan and every clean, Autopilot included.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See the full list, or add your own folders, in Settings › Advanced.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::ScanStoppedState</name>
    <message>
        <source>The scan stopped before it finished.</source>
        <comment>Empty state after a failed scan</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <comment>Button: start the scan again</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::SettingsPage</name>
    <message>
        <source>Alerts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warn when free space is below</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warn when the disk fills faster than</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning</source>
        <comment>Settings section header: what the scan looks at</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show files larger than</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes apply on the next scan.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren looks for old node_modules, build and target folders here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cleaning</source>
        <comment>Settings section header</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Safe</source>
        <comment>Cleaning mode: personal files go to the Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full</source>
        <comment>Cleaning mode: everything is deleted at once</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cleaning mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty from the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion</source>
        <comment>Settings section header: animations</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pixel effects, particles and transitions. With animations off, screens change at once; macOS Reduce motion also tones them down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome screens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show setup again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Walks through the welcome screens and disk access again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GB</source>
        <comment>File size threshold in gigabytes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <comment>Fill-rate alert is turned off</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GB an hour</source>
        <comment>Fill-rate alert threshold</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <comment>File size threshold in megabytes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <comment>Trash keep period: leave items until the user empties the Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>After %n days</source>
        <comment>Trash keep period; plural variants by day count</comment>
        <translation>
            <numerusform>After %n day</numerusform>
            <numerusform>After %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>Everything is deleted right away, without the Trash. Spacewren asks once before deleting anything that doesn&apos;t rebuild on its own. Uninstalled apps, duplicates and backups still go to the Trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caches, logs and build files are deleted right away: they rebuild on their own. Everything else goes to the Trash, so you can put it back, and Spacewren empties only what it put there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add folder…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <comment>Open panel confirm button: add the chosen folders</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing the window keeps Spacewren in the tray: quit it from there or from the Spacewren menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop has no tray: closing the window keeps Spacewren running for Autopilot, alerts and the Trash. Open Spacewren again to bring the window back; quit it from the Spacewren menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop has no tray: with Autopilot, fill-rate alerts and emptying the Trash off, closing the window quits Spacewren.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1</source>
        <comment>Button; placeholder is a project folder&apos;s path</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::SidebarView</name>
    <message>
        <source>Turn on Full Disk Access</source>
        <comment>Sidebar reminder button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without it macOS keeps the Trash, Mail and other folders closed, so Spacewren can&apos;t measure them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clean up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measure the disk again (⌘R)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the cleanup after the current step</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 free of %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::SimulatorRow</name>
    <message>
        <source>Runtime missing</source>
        <comment>Simulator badge: its iOS runtime is not installed</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::SimulatorsPage</name>
    <message numerus="yes">
        <source>Freed %1; %n items were refused by simctl.</source>
        <comment>Byte size, then plural variants by failure count</comment>
        <translation>
            <numerusform>Freed %1; %n item was refused by simctl.</numerusform>
            <numerusform>Freed %1; %n items were refused by simctl.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n items were refused by simctl. The simulators could not be listed again, so the space freed is unknown.</source>
        <translation>
            <numerusform>%n item was refused by simctl. The simulators could not be listed again, so the space freed is unknown.</numerusform>
            <numerusform>%n items were refused by simctl. The simulators could not be listed again, so the space freed is unknown.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n devices</source>
        <comment>Plural variants for device and runtime counts; last placeholder is a byte size</comment>
        <translation>
            <numerusform>%n device</numerusform>
            <numerusform>%n devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n runtimes</source>
        <comment>Plural variants for device and runtime counts; last placeholder is a byte size</comment>
        <translation>
            <numerusform>%n runtime</numerusform>
            <numerusform>%n runtimes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of them are still in use. </source>
        <comment>Plural variants by count; ends with a space before the next sentence</comment>
        <translation>
            <numerusform>%n of them is still in use. </numerusform>
            <numerusform>%n of them are still in use. </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Spacewren::SpacewrenApp</name>
    <message>
        <source>Spacewren %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Spacewren to get it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren %1 is downloaded</source>
        <extracomment>The body of the notification of a verified update; the placeholder is the name it was saved as</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is in your Downloads folder as “%1”, checked against the update feed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::StepIndicator</name>
    <message>
        <source>Step %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::SwitchToggle</name>
    <message>
        <source>on</source>
        <comment>Switch accessibility value</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>off</source>
        <comment>Switch accessibility value</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::SystemDataPage</name>
    <message numerus="yes">
        <source>%n local snapshots. macOS deletes them on its own when space runs low.</source>
        <translation>
            <numerusform>%n local snapshot. macOS deletes it on its own when space runs low.</numerusform>
            <numerusform>%n local snapshots. macOS deletes them on its own when space runs low.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Deleted %n snapshots, %1 freed.</source>
        <translation>
            <numerusform>Deleted %n snapshot, %1 freed.</numerusform>
            <numerusform>Deleted %n snapshots, %1 freed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n snapshots couldn&apos;t be deleted.</source>
        <translation>
            <numerusform>%n snapshot couldn&apos;t be deleted.</numerusform>
            <numerusform>%n snapshots couldn&apos;t be deleted.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n simulators are still running.</source>
        <translation>
            <numerusform>%n simulator is still running.</numerusform>
            <numerusform>%n simulators are still running.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n Time Machine snapshots?</source>
        <translation>
            <numerusform>Delete %n Time Machine snapshot?</numerusform>
            <numerusform>Delete %n Time Machine snapshots?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Spacewren::ToolConfirmation</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::TrashPage</name>
    <message>
        <source>Emptying deletes these files for good. Until then you can put them back from Finder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty the Trash from the Dock: right-click the Trash and choose Empty Trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measuring…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not visible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emptying the Trash gives this space back to macOS.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Trash is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS hides the Trash from apps until Full Disk Access is on. Turn it on to see how much space it takes and empty it here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Trash size is not measured yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The App Store version can&apos;t see the Trash. Open it in Finder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the Trash in Finder to see what&apos;s inside.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moved here by Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show older</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::TreemapTile</name>
    <message>
        <source>%1 · %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::UninstallPage</name>
    <message numerus="yes">
        <source>%n apps</source>
        <comment>Plural variants by app count</comment>
        <translation>
            <numerusform>%n app</numerusform>
            <numerusform>%n apps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move app and %n items (%1) to Trash</source>
        <comment>Button; plural variants by item count, then a byte size</comment>
        <translation>
            <numerusform>Move app and %n item (%1) to Trash</numerusform>
            <numerusform>Move app and %n items (%1) to Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %1 and %n leftovers to the Trash?</source>
        <comment>App name, then plural variants by leftover count</comment>
        <translation>
            <numerusform>Move %1 and %n leftover to the Trash?</numerusform>
            <numerusform>Move %1 and %n leftovers to the Trash?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uninstall app and move %n items (%1) to Trash</source>
        <comment>Button; plural variants by item count, then a byte size. The app is removed for good, its files go to the Trash</comment>
        <translation>
            <numerusform>Uninstall app and move %n item (%1) to Trash</numerusform>
            <numerusform>Uninstall app and move %n items (%1) to Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uninstall %1 and move %n leftovers to the Trash?</source>
        <comment>App name, then plural variants by leftover count. The app is removed for good</comment>
        <translation>
            <numerusform>Uninstall %1 and move %n leftover to the Trash?</numerusform>
            <numerusform>Uninstall %1 and move %n leftovers to the Trash?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n related files</source>
        <comment>Uninstaller app row, read aloud: the app&apos;s leftovers</comment>
        <translation>
            <numerusform>%n related file</numerusform>
            <numerusform>%n related files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Spacewren::UpdateCheckAlert</name>
    <message>
        <source>Software Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren could not check for updates.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new version of Spacewren is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren is up to date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No newer version is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren could not download the update.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::UpdateSettings</name>
    <message>
        <source>Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This build has no update server, so it cannot check for updates: Check Now stays off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not checked yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last checked %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When automatic checks are on, Spacewren asks its update server once a day for the newest version. It sends only the app&apos;s version, nothing about your computer or your files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren is up to date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren %1 is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download updates automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading Spacewren %1… %2 of %3</source>
        <extracomment>The update&apos;s download: the version, then how many bytes have arrived of how many</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren %1 is in your Downloads folder as “%2”, checked against the update feed.</source>
        <extracomment>The verified update: its version, then the name of the file it was saved as</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::ValueStepper</name>
    <message>
        <source>Decrement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrement %1</source>
        <comment>Stepper button, accessibility; the setting&apos;s label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increment %1</source>
        <comment>Stepper button, accessibility; the setting&apos;s label</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::WeeklyFreedChart</name>
    <message>
        <source>Space freed per week, last 16 weeks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This week</source>
        <comment>Weekly chart: label under the last column</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Week of %1: %2</source>
        <comment>Tooltip on a weekly chart column; a date, then a byte size</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spacewren::WelcomeStep</name>
    <message>
        <source>Everything in one bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apps, photos, developer files and System Data, measured and explained.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clean what rebuilds itself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caches, logs, old installers and build files. Your documents are never selected for you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing disappears quietly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You see every item first. Each removal is written to History, and you see how much space really came back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to Spacewren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See what fills your Mac. Get the space back safely.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacewren measures your disk, explains what each part is, and cleans only what your Mac can rebuild on its own.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
