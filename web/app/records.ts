// The records the app root holds and hands between pages. The root reads only
// the members named here; the owning subsystems define the rest.

export interface Bank {
  id: string;
}

export interface ChequeTemplate {
  id: string;
}

export interface ChequeJob {
  id: string;
  bank: Bank;
  template: ChequeTemplate;
}

export interface Chequebook {
  id: string;
  bank: Bank;
  template: ChequeTemplate;
  startingChequeNumber: unknown;
  endingChequeNumber: unknown;
}

export interface GeneralCheque {
  chequebookId: string;
  bank: Bank;
  template: ChequeTemplate;
}

export interface Payee {
  id: string;
  name: string;
  phone: string | null;
  address: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface PayeeValues {
  name: string;
  phone: string;
  address: string;
}
