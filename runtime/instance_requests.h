// One running Pellix per user and display (runtime/platform/instance_socket.h): a second
// `pellix` hands its command line to the running one and ends; the running one carries the
// requests out through the main script's procedure Et_InstanceRequest.
//
// Et_InstanceRequest is called at global level with one argument, a dict:
//   window 0|1       --new-window: open another view
//   lookup TEXT      --lookup TEXT (absent without it)
//   selection 0|1    --lookup-selection
//   dictionary PATH  the DICTIONARY operand, made absolute from the sender's folder (absent
//                    without one)
// An error it raises is the reply the sender prints; a request without any of them asks to
// show the view. A process started with --lookup or --lookup-selection while none runs
// carries its own request out the same way, once the main script has shown its view.
#pragma once

#include <tcl.h>

#include "runtime/command_line.h"

/*
 * HandToRunningInstance --
 *   Called before Tcl starts, once the command line is found sound. When a Pellix of this
 *   user runs on this display, hands it the command line and waits for its answer;
 *   otherwise takes the socket so that later ones hand over to this process.
 * Results:
 *   True when this process must end now with *status: 0 when the running program carried
 *   the request out, 1 when it refused or could not be reached (message on standard
 *   error). False when this process is to run (it then serves requests, or, without a
 *   runtime folder or display, runs alone).
 */
bool HandToRunningInstance(int argc, char *argv[], int *status);

/*
 * ServeInstanceRequests --
 *   After the main script: answers requests on the socket taken by HandToRunningInstance
 *   from Tcl's event loop (when the main script defines Et_InstanceRequest; otherwise it
 *   gives the socket up, so that a later `pellix` runs on its own), and schedules this process's own --lookup or
 *   --lookup-selection (from `own`, null for none) for when the event loop is idle.
 */
void ServeInstanceRequests(Tcl_Interp *interp, const CommandLine *own);

/*
 * InstanceObjCmd --
 *   The Tcl command Et_Instance:
 *     Et_Instance listen PATH   serve requests on a socket at PATH (an error when another
 *                               program answers there, or it cannot be made)
 *     Et_Instance path          the socket served, "" for none
 *     Et_Instance close         stop serving and remove the socket
 */
int InstanceObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
