// Asking before a page with unsaved input is left. A page reports whether it holds
// anything to lose; the root and the page's own back button leave through `leave`, which
// asks first when there is.
import { createContext, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { deferredPart, useDeferredPart } from "./deferred-part.ts";

interface LeaveGuard {
  /** Installs the page's check; the answer removes it. */
  register: (hasUnsavedInput: () => boolean) => () => void;
  /** Runs `action` at once, or after the user agreed to discard the unsaved input. */
  leave: (action: () => void) => void;
}

const leaveQuestionPart = deferredPart(() => import("./leave-question.tsx").then((module) => module.LeaveQuestion));

const LeaveGuardContext = createContext<LeaveGuard>({ register: () => () => {}, leave: (action) => action() });

/** The root's side: the guard to provide and the question it shows. */
export function useLeaveGuardHost(): { guard: LeaveGuard; dialog: ReactNode } {
  const check = useRef<(() => boolean) | null>(null);
  const [pending, setPending] = useState<{ action: () => void } | null>(null);
  const guard = useMemo<LeaveGuard>(
    () => ({
      register: (hasUnsavedInput) => {
        check.current = hasUnsavedInput;
        return () => {
          if (check.current === hasUnsavedInput) check.current = null;
        };
      },
      leave: (action) => {
        if (check.current?.()) setPending({ action });
        else action();
      },
    }),
    [],
  );
  const LeaveQuestion = useDeferredPart(leaveQuestionPart, pending !== null);
  const dialog = LeaveQuestion && (
    <LeaveQuestion
      open={pending !== null}
      onStay={() => setPending(null)}
      onDiscard={() => {
        const action = pending?.action;
        setPending(null);
        action?.();
      }}
    />
  );
  return { guard, dialog };
}

export function LeaveGuardProvider({ guard, children }: { guard: LeaveGuard; children: ReactNode }) {
  return <LeaveGuardContext.Provider value={guard}>{children}</LeaveGuardContext.Provider>;
}

/** A page's side: while mounted, leaving asks first whenever `hasUnsavedInput` is true. */
export function useUnsavedInputGuard(hasUnsavedInput: boolean): (action: () => void) => void {
  const guard = useContext(LeaveGuardContext);
  const current = useRef(hasUnsavedInput);
  useLayoutEffect(() => {
    current.current = hasUnsavedInput;
  });
  useEffect(() => guard.register(() => current.current), [guard]);
  return guard.leave;
}
