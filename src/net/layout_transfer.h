// Layouts over the frame road: a layout file sent to every participant as
// layout packets, one packet of objects per game frame, and the clear edit
// that empties every participant's layout.
#pragma once

struct LayoutObjectRecord;

// Reads the named layout ("data\<layout folder>\<name>.lyt") for sending
// and queues the clear edit that precedes it. The name is remembered
// (status 1), except that the track's own prefix (its code and "_") counts
// as unnamed. 1 when the file was read; 0 without a world or when the file
// is missing or damaged (nothing is queued then).
int OpenLayoutFile(const char* name);
// Loads and sends the named layout: every connection's track-loaded flag
// is cleared and the file opened; its objects then travel one packet per
// game frame, and the transfer ends with the track-loaded packet 23 (sent
// at once when the file holds nothing or cannot be read). Nothing happens
// without a world. 1 when the file was read.
int SendLayout(const char* name);
// Queues the next packet of up to 16 objects of the open layout file,
// marked last when none remain, and sends the bundle.
void SendLayoutObjects();
// Queues a layout edit (add, delete or clear) that every participant
// applies in its game frame.
void QueueLayoutEdit(int action, const LayoutObjectRecord& record);
// Queues the clear edit (every participant empties its layout).
void SendLayoutClear();
// 1 while this computer sends a layout file.
int IsLayoutTransferRunning();
